// @vitest-environment happy-dom
// The site export from the guide list: nothing happens when the folder picker
// is cancelled; otherwise the dialog shows the export running, then its
// summary and problems (the list capped), or why nothing was written.
import { Theme } from '@radix-ui/themes';
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { invoke, shell } from '../../backend/transport';
import { ExportSiteDialog, SHOWN_PROBLEMS } from './ExportSiteDialog';

vi.mock('../../backend/transport', () => ({ invoke: vi.fn(), shell: vi.fn() }));
const invokeMock = vi.mocked(invoke);
const shellMock = vi.mocked(shell);

afterEach(() => {
  cleanup();
  invokeMock.mockReset();
  shellMock.mockReset();
});

async function exportTo(folder: string | null) {
  shellMock.mockResolvedValueOnce(folder);
  render(
    <Theme>
      <ExportSiteDialog />
    </Theme>,
  );
  await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Export site…' })));
}

describe('ExportSiteDialog', () => {
  it('does nothing when the folder picker is cancelled', async () => {
    await exportTo(null);
    expect(shellMock).toHaveBeenCalledWith('dialog_open', { directory: true, multiple: false });
    expect(invokeMock).not.toHaveBeenCalled();
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('shows the export running, then its summary and the first problems', async () => {
    let answer!: (value: unknown) => void;
    invokeMock.mockReturnValueOnce(new Promise((resolve) => (answer = resolve)));
    await exportTo('/out/site');
    expect(invokeMock).toHaveBeenCalledWith('export_site', { folder: '/out/site' });
    expect(screen.getByText('Exporting the guides to /out/site…')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Close' }).hasAttribute('disabled')).toBe(true);

    const problems = Array.from({ length: SHOWN_PROBLEMS + 3 }, (_, i) => `docs/a.md:${i + 1}:1: error: broken`);
    await act(async () =>
      answer({
        complete: false,
        summary: '1 guides, 53 symbol links, 53 broken; 4 of 4 files written to /out/site',
        problems,
      }),
    );
    expect(screen.getByRole('status').textContent).toBe(
      '1 guides, 53 symbol links, 53 broken; 4 of 4 files written to /out/site',
    );
    expect(screen.getAllByText(/error: broken/)).toHaveLength(SHOWN_PROBLEMS);
    expect(screen.getByText('and 3 more')).toBeTruthy();
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Close' })));
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('says why nothing was exported when the export is refused', async () => {
    invokeMock.mockRejectedValueOnce(new Error('the output folder "/p/docs" is, lies in or holds the guides folder'));
    await exportTo('/p/docs');
    expect(screen.getByRole('alert').textContent).toBe(
      'Nothing was exported: the output folder "/p/docs" is, lies in or holds the guides folder',
    );
  });
});

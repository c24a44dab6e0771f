// @vitest-environment happy-dom
// The pane boundary in a DOM: a render error replaces only its pane with the
// notice and details, is logged, can be copied, and "Reload this pane" mounts
// the pane afresh; the test event fails the named pane only.
import { Theme } from '@radix-ui/themes';
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { errorDetails, PANE_FAULT_EVENT, PaneBoundary } from './PaneBoundary';

let failing = false;
function Counter({ label }: { label: string }) {
  const [count, setCount] = useState(0);
  if (failing) throw new Error('counter broke');
  return <button onClick={() => setCount(count + 1)}>{`${label} ${count}`}</button>;
}

function mount() {
  render(
    <Theme>
      <PaneBoundary name="left pane">
        <Counter label="left" />
      </PaneBoundary>
      <PaneBoundary name="right pane">
        <Counter label="right" />
      </PaneBoundary>
    </Theme>,
  );
}

let logged: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  failing = false;
  logged = vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

describe('PaneBoundary', () => {
  it('keeps a render error in its pane, logs it, and remounts the pane on reload', async () => {
    mount();
    fireEvent.click(screen.getByText('left 0'));
    fireEvent.click(screen.getByText('right 0'));
    failing = true;
    fireEvent.click(screen.getByText('left 1'));

    await screen.findByText('The left pane stopped working.');
    expect(screen.getByText('right 1')).toBeTruthy();
    expect(logged).toHaveBeenCalledWith('The left pane stopped working:', expect.any(Error), expect.any(String));
    expect(screen.getByLabelText('Error details').textContent).toContain('counter broke');

    failing = false;
    fireEvent.click(screen.getByText('Reload this pane'));
    // A fresh mount: the counter's state starts over; the other pane keeps its own.
    expect(await screen.findByText('left 0')).toBeTruthy();
    expect(screen.getByText('right 1')).toBeTruthy();
  });

  it('fails only the pane named by the test event, leaving the others as they were', async () => {
    mount();
    fireEvent.click(screen.getByText('right 0'));
    act(() => {
      window.dispatchEvent(new CustomEvent(PANE_FAULT_EVENT, { detail: 'left pane' }));
    });
    await screen.findByText('The left pane stopped working.');
    expect(screen.getByText('right 1')).toBeTruthy();
    expect(screen.getByLabelText('Error details').textContent).toContain('forced in the left pane');
    fireEvent.click(screen.getByText('Reload this pane'));
    expect(await screen.findByText('left 0')).toBeTruthy();
  });

  it('copies the details with the clipboard, and says so when it cannot', async () => {
    const writeText = vi.fn<(text: string) => Promise<void>>().mockResolvedValue(undefined);
    vi.stubGlobal('navigator', { ...navigator, clipboard: { writeText } });
    failing = true;
    mount();
    fireEvent.click(screen.getAllByText('Copy details')[0]);
    await waitFor(() => expect(writeText).toHaveBeenCalledTimes(1));
    expect(writeText.mock.calls[0][0]).toContain('counter broke');
    expect(writeText.mock.calls[0][0]).toContain('Counter');
    await screen.findByText('Copied');

    writeText.mockRejectedValue(new Error('denied'));
    fireEvent.click(screen.getAllByText('Copy details')[1]);
    await screen.findByText('Could not copy: select the text below instead');
  });
});

describe('errorDetails', () => {
  it('gives the message, the stack and the component stack; a thrown non-error as text', () => {
    const error = new Error('bad value');
    const details = errorDetails(error, '\n    at Tree\n    at Panel');
    expect(details).toContain('bad value');
    expect(details).toContain(error.stack!.split('\n')[1]);
    expect(details).toMatch(/In the components:\nat Tree\n {4}at Panel$/);
    expect(errorDetails('plain text', null)).toBe('plain text');
  });
});

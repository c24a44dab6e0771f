// @vitest-environment happy-dom
// useDiskWatch tells the page about the shown file from the stamps the back
// end answers: once for a newly shown file (it may have changed after it was
// read), then only when its stamp moves.
import { act, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { invoke } from '../../backend/transport';
import { useDiskWatch, WATCH_INTERVAL_MS } from './useDiskWatch';

vi.mock('../../backend/transport', () => ({ invoke: vi.fn(), shell: vi.fn() }));
const invokeMock = vi.mocked(invoke);

describe('useDiskWatch', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    vi.useRealTimers();
    invokeMock.mockReset();
  });

  it('reports a newly shown file once, then each change of its stamp', async () => {
    let stamp: string | null = '1:10:7';
    invokeMock.mockImplementation(() => Promise.resolve({ generation: 1, tree: false, guide: 'g', file: stamp }));
    const handlers = { onGuideChange: vi.fn(), onFileChange: vi.fn(), onTreeChange: vi.fn() };
    const { rerender, unmount } = renderHook(({ file }) => useDiskWatch('docs/tour.md', file, handlers), {
      initialProps: { file: null as string | null },
    });
    const tick = () => act(() => vi.advanceTimersByTimeAsync(WATCH_INTERVAL_MS));

    await tick();
    expect(handlers.onFileChange).not.toHaveBeenCalled();

    rerender({ file: 'src/a.js' });
    await tick();
    expect(invokeMock).toHaveBeenLastCalledWith('watch_changes', { since: 1, guide: 'docs/tour.md', file: 'src/a.js' });
    expect(handlers.onFileChange).toHaveBeenCalledTimes(1);
    await tick();
    expect(handlers.onFileChange).toHaveBeenCalledTimes(1);

    stamp = '2:12:7';
    await tick();
    expect(handlers.onFileChange).toHaveBeenCalledTimes(2);

    rerender({ file: 'src/b.js' });
    await tick();
    expect(handlers.onFileChange).toHaveBeenCalledTimes(3);
    expect(handlers.onGuideChange).toHaveBeenCalledTimes(1);
    expect(handlers.onTreeChange).not.toHaveBeenCalled();
    unmount();
  });
});

// The query cache as pages see it: retry timing, no retries for the guide
// list, equal refetches keeping the old value, and unused data dropped.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { QueryObserver, type QueryClient } from '@tanstack/react-query';
import { invoke } from '../backend/transport';
import { createQueryClient, docsQuery, fileTreeQuery, guideContentQuery, queryKeys } from './queries';

vi.mock('../backend/transport', () => ({ invoke: vi.fn(), shell: vi.fn() }));
const invokeMock = vi.mocked(invoke);

/** Watches a query as a shown page would; returns its observer. */
function show(client: QueryClient, options: object) {
  const observer = new QueryObserver(client, options as never);
  const unsubscribe = observer.subscribe(() => {});
  return { observer, unsubscribe };
}

describe('query cache', () => {
  let client: QueryClient;
  beforeEach(() => {
    vi.useFakeTimers();
    invokeMock.mockReset();
    client = createQueryClient();
  });
  afterEach(() => {
    client.clear();
    vi.useRealTimers();
  });

  it.each([
    ['file tree', fileTreeQuery(), 'get_files'],
    ['guide content', guideContentQuery('/p/docs/a.md'), 'get_file_content'],
  ])('retries the %s 3 times, after 1 s, 2 s and 4 s', async (_, options, command) => {
    invokeMock.mockRejectedValue('walk failed');
    const { observer } = show(client, options);
    const callCount = () => invokeMock.mock.calls.map(([cmd]) => cmd).filter((cmd) => cmd === command).length;

    await vi.advanceTimersByTimeAsync(0);
    expect(callCount()).toBe(1);
    for (const [wait, calls] of [
      [999, 1],
      [1, 2],
      [1999, 2],
      [1, 3],
      [3999, 3],
      [1, 4],
    ] as const) {
      await vi.advanceTimersByTimeAsync(wait);
      expect(callCount()).toBe(calls);
    }
    expect(observer.getCurrentResult().status).toBe('error');
    await vi.advanceTimersByTimeAsync(60_000);
    expect(callCount()).toBe(4);
  });

  it('fails the guide list at once with the error value', async () => {
    invokeMock.mockRejectedValue('NoProjectFound');
    const { observer } = show(client, docsQuery('/p/'));
    await vi.advanceTimersByTimeAsync(0);
    expect(invokeMock).toHaveBeenCalledTimes(1);
    expect(observer.getCurrentResult()).toMatchObject({ status: 'error', error: 'NoProjectFound' });
  });

  it('keeps the previous value when a refetch answers the same list', async () => {
    invokeMock.mockImplementation(async () => [{ name: 'a.md', path: '/p/docs/a.md' }]);
    const { observer } = show(client, docsQuery('/p/'));
    await vi.advanceTimersByTimeAsync(0);
    const first = observer.getCurrentResult().data;
    await observer.refetch();
    expect(invokeMock).toHaveBeenCalledTimes(2);
    expect(observer.getCurrentResult().data).toBe(first);
  });

  it('drops data no page uses after 5 minutes, not before', async () => {
    invokeMock.mockResolvedValue([]);
    const { unsubscribe } = show(client, docsQuery('/p/'));
    await vi.advanceTimersByTimeAsync(0);
    unsubscribe();
    await vi.advanceTimersByTimeAsync(5 * 60_000 - 1);
    expect(client.getQueryData(queryKeys.docs('/p/'))).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(client.getQueryData(queryKeys.docs('/p/'))).toBeUndefined();
  });

  it('counts a result as stale as soon as it arrives', async () => {
    invokeMock.mockResolvedValue([]);
    const { observer } = show(client, docsQuery('/p/'));
    await vi.advanceTimersByTimeAsync(0);
    expect(observer.getCurrentResult().isStale).toBe(true);
  });
});

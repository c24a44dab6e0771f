// CurrentFileStore applies each file-content reply when it arrives, keeps its
// state on a failed request, and lets the last reply decide.
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { invoke } from '../backend/transport';
import { useCurrentFileStore } from './currentFileStore';

vi.mock('../backend/transport', () => ({ invoke: vi.fn(), shell: vi.fn() }));
const invokeMock = vi.mocked(invoke);

const highlight = { start: { line: 1, column: 1 }, end: { line: 1, column: 6 } };
const initial = useCurrentFileStore.getState();

/** A content request the test answers when it chooses. */
function pendingReply() {
  let resolve!: (value: unknown) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise((res, rej) => ((resolve = res), (reject = rej)));
  invokeMock.mockReturnValueOnce(promise);
  return { resolve, reject };
}

const fields = () => {
  const { path, content, highlight: shown } = useCurrentFileStore.getState();
  return { path, content, highlight: shown };
};

describe('CurrentFileStore', () => {
  beforeEach(() => {
    useCurrentFileStore.setState(initial, true);
    invokeMock.mockReset();
  });

  it('starts empty', () => {
    expect(fields()).toEqual({ path: null, content: null, highlight: null });
  });

  it('setPath fetches the text and sets path and content together, keeping the highlight', async () => {
    useCurrentFileStore.setState({ path: 'old.ts', content: 'old', highlight });
    const reply = pendingReply();
    const done = useCurrentFileStore.getState().setPath('src/app.ts');
    expect(invokeMock).toHaveBeenCalledWith('get_file_content', { path: 'src/app.ts' });
    expect(fields().path).toBe('old.ts');
    reply.resolve('let a = 1;');
    await done;
    expect(fields()).toEqual({ path: 'src/app.ts', content: 'let a = 1;', highlight });
  });

  it('setHighlight sets path, content and highlight together', async () => {
    invokeMock.mockResolvedValueOnce('text');
    await useCurrentFileStore.getState().setHighlight('a.rs', highlight);
    expect(fields()).toEqual({ path: 'a.rs', content: 'text', highlight });
  });

  it('shows a file whose text could not be read as empty', async () => {
    invokeMock.mockResolvedValueOnce(null);
    await useCurrentFileStore.getState().setHighlight('gone.ts', highlight);
    expect(fields()).toEqual({ path: 'gone.ts', content: null, highlight });
  });

  it.each(['setPath', 'setHighlight'] as const)(
    '%s leaves everything as it was when the request fails',
    async (action) => {
      useCurrentFileStore.setState({ path: 'old.ts', content: 'old', highlight });
      invokeMock.mockRejectedValueOnce('command get_file_content not found');
      await useCurrentFileStore
        .getState()
        [action]('new.ts', { start: { line: 9, column: 9 }, end: { line: 9, column: 9 } });
      expect(fields()).toEqual({ path: 'old.ts', content: 'old', highlight });
    },
  );

  it.each([
    ['in order', [0, 1]],
    ['the older one last', [1, 0]],
  ])('lets the newest selection win when replies arrive %s', async (_, order) => {
    const replies = [pendingReply(), pendingReply()];
    const store = useCurrentFileStore.getState();
    const both = Promise.all([store.setPath('first.ts'), store.setPath('second.ts')]);
    for (const index of order) {
      replies[index].resolve(index === 0 ? 'first text' : 'second text');
      await new Promise((settle) => setTimeout(settle, 0));
    }
    await both;
    expect(fields()).toMatchObject({ path: 'second.ts', content: 'second text' });
  });

  it('ends with the highlight after setPath then setHighlight, whichever reply comes first', async () => {
    for (const order of [
      [0, 1],
      [1, 0],
    ]) {
      useCurrentFileStore.setState(initial, true);
      const replies = [pendingReply(), pendingReply()];
      const store = useCurrentFileStore.getState();
      const both = Promise.all([store.setPath('a.rs'), store.setHighlight('a.rs', highlight)]);
      for (const index of order) replies[index].resolve('text');
      await both;
      expect(fields()).toEqual({ path: 'a.rs', content: 'text', highlight });
    }
  });
});

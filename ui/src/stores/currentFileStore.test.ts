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

  describe('reload', () => {
    const marked = { id: 'greet', version: '0.2' };
    const range = (row: number) => ({ start_row: row, start_col: 9, end_row: row, end_col: 14 });

    it.each([
      [
        'follows its symbol to where it is now',
        range(4),
        { start: { line: 5, column: 10 }, end: { line: 5, column: 15 } },
        marked,
      ],
      ['drops the highlight of a symbol that is gone', null, null, null],
    ])('fetches the text again and %s', async (_, found, shown, stillMarked) => {
      invokeMock.mockResolvedValueOnce('text');
      await useCurrentFileStore.getState().setHighlight('a.js', highlight, marked);
      invokeMock.mockResolvedValueOnce('\n\n\n\nfunction greet() {}').mockResolvedValueOnce(found);
      await useCurrentFileStore.getState().reload();
      expect(invokeMock).toHaveBeenLastCalledWith('symbol_details_from_id', { filePath: 'a.js', ...marked });
      expect(fields()).toEqual({ path: 'a.js', content: '\n\n\n\nfunction greet() {}', highlight: shown });
      expect(useCurrentFileStore.getState().marked).toEqual(stillMarked);
    });

    it('looks nothing up when the text is unchanged, and never overtakes a selection on its way', async () => {
      invokeMock.mockResolvedValueOnce('text');
      await useCurrentFileStore.getState().setHighlight('a.js', highlight, marked);
      invokeMock.mockResolvedValueOnce('text');
      await useCurrentFileStore.getState().reload();
      expect(invokeMock).toHaveBeenCalledTimes(2);
      expect(fields()).toEqual({ path: 'a.js', content: 'text', highlight });

      const reply = pendingReply();
      const selected = useCurrentFileStore.getState().setPath('b.js');
      await useCurrentFileStore.getState().reload();
      expect(invokeMock).toHaveBeenCalledTimes(3);
      reply.resolve('b text');
      await selected;
      expect(fields()).toMatchObject({ path: 'b.js', content: 'b text' });
    });

    it('keeps the highlight of a file picked from the tree, and everything when the fetch fails', async () => {
      useCurrentFileStore.setState({ path: 'old.ts', content: 'old', highlight });
      invokeMock.mockResolvedValueOnce('new');
      await useCurrentFileStore.getState().reload();
      expect(fields()).toEqual({ path: 'old.ts', content: 'new', highlight });
      invokeMock.mockRejectedValueOnce('channel closed');
      await useCurrentFileStore.getState().reload();
      expect(fields()).toEqual({ path: 'old.ts', content: 'new', highlight });
    });
  });
});

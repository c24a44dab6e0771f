// Symbol navigation against a replaced back end: a found symbol shows its file
// and range with one fetch of the file; a missing one says so and reloads the
// shown file only when it is the link's file; a failed lookup changes nothing.
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { invoke } from '../../backend/transport';
import { toastBus } from '../../frame/toastBus';
import { useCurrentFileStore } from '../../stores/currentFileStore';
import { navigateToSymbol, SYMBOL_NOT_FOUND } from './navigation';

vi.mock('../../backend/transport', () => ({ invoke: vi.fn(), shell: vi.fn() }));
const invokeMock = vi.mocked(invoke);
const initial = useCurrentFileStore.getState();

/** Answers `symbol_details_from_id` with `range` and `get_file_content` with the file's text. */
function backEnd(range: unknown) {
  invokeMock.mockImplementation(async (command: string) => {
    if (command === 'symbol_details_from_id') return range;
    if (command === 'get_file_content') return 'let a = 1;\n';
    throw new Error(`unexpected command ${command}`);
  });
}

const fetches = () => invokeMock.mock.calls.filter(([command]) => command === 'get_file_content');

describe('navigateToSymbol', () => {
  beforeEach(() => {
    useCurrentFileStore.setState(initial, true);
    invokeMock.mockReset();
    vi.spyOn(toastBus, 'show').mockImplementation(() => {});
  });

  it('shows a found symbol with one fetch of its file', async () => {
    useCurrentFileStore.setState({ path: 'other.ts', content: 'other' });
    backEnd({ start_row: 0, start_col: 4, end_row: 0, end_col: 5 });
    expect(await navigateToSymbol('src/a.ts', 'id-a', 'a', '0.2')).toBe('found');
    await vi.waitFor(() => expect(useCurrentFileStore.getState().content).toBe('let a = 1;\n'));
    const { path, highlight, marked } = useCurrentFileStore.getState();
    expect({ path, highlight, marked }).toEqual({
      path: 'src/a.ts',
      highlight: { start: { line: 1, column: 5 }, end: { line: 1, column: 6 } },
      marked: { id: 'id-a', version: '0.2' },
    });
    expect(fetches()).toEqual([['get_file_content', { path: 'src/a.ts' }]]);
  });

  it.each([
    ['the shown file', 'src/a.ts', 1],
    ['another file', 'other.ts', 0],
  ])('a missing symbol in %s says so and fetches the link file %i times', async (_, shown, expected) => {
    useCurrentFileStore.setState({ path: shown, content: 'old' });
    backEnd(null);
    expect(await navigateToSymbol('src/a.ts', 'id-a', 'a', '0.2')).toBe('missing');
    expect(toastBus.show).toHaveBeenCalledWith(SYMBOL_NOT_FOUND);
    await vi.waitFor(() => expect(fetches()).toHaveLength(expected));
    expect(useCurrentFileStore.getState().path).toBe(shown);
  });

  it('changes nothing when the back end cannot be asked', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    useCurrentFileStore.setState({ path: 'other.ts', content: 'other' });
    invokeMock.mockRejectedValue(new Error('no back end'));
    expect(await navigateToSymbol('src/a.ts', 'id-a', 'a', '0.2')).toBe('failed');
    expect(fetches()).toEqual([]);
    expect(useCurrentFileStore.getState().path).toBe('other.ts');
  });
});

// Each BackendClient method sends its own command with exactly the argument
// keys the back end decodes (file commands `path`, code commands `filePath`).
import { describe, expect, it, vi } from 'vitest';
import { invoke } from './transport';
import { backendClient } from './client';

vi.mock('./transport', () => ({ invoke: vi.fn(async () => null), shell: vi.fn() }));

describe('BackendClient', () => {
  it.each([
    ['open_project', () => backendClient.openProject('/p'), { path: '/p' }],
    ['get_file_content', () => backendClient.getFileContent('a.ts'), { path: 'a.ts' }],
    [
      'find_symbol_in_position',
      () => backendClient.getSymbolInLocation('a.ts', 3, 0),
      { filePath: 'a.ts', row: 3, column: 0 },
    ],
    [
      'find_symbol_in_position',
      () => backendClient.getSymbolInLocation('a.ts', 3, 0, '0.2'),
      { filePath: 'a.ts', row: 3, column: 0, version: '0.2' },
    ],
    [
      'symbol_details_from_id',
      () => backendClient.getLocationForId('a.ts', 'x', '0.1'),
      { filePath: 'a.ts', id: 'x', version: '0.1' },
    ],
    [
      'suggest_symbols',
      () => backendClient.suggestSymbols('a.ts', 'x', '0.2', 'f'),
      { filePath: 'a.ts', id: 'x', version: '0.2', name: 'f' },
    ],
    ['get_languages', () => backendClient.getLanguages(), undefined],
    ['save_file_content', () => backendClient.saveFileContent('g.md', '# G'), { path: 'g.md', content: '# G' }],
    ['create_guide', () => backendClient.createGuide(' intro '), { name: ' intro ' }],
    [
      'symbols_for_file',
      () => backendClient.getSymbolRanges('a.ts', '0.3'),
      { filePath: 'a.ts', version: '0.3', form: 'compact' },
    ],
    ['get_files', () => backendClient.getFiles().catch(() => null), { form: 'compact' }],
  ])('%s', async (command, call, args) => {
    vi.mocked(invoke).mockClear();
    await call();
    expect(vi.mocked(invoke).mock.calls).toEqual([args === undefined ? [command] : [command, args]]);
  });
});

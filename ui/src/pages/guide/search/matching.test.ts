// The quick file search's pure rules: the entries walk, the case-sensitive
// filter and the literal, case-insensitive marks, and the shortcut.
import { describe, expect, it } from 'vitest';
import { readCompactFileTree } from '../../../backend/compactFileTree';
import type { FileNode } from '../../../backend/messages';
import { collectEntries, EntryIndex, escapeForPattern, Marker, splitByMarks } from './matching';
import { hintShowsCommandKey, isPaletteShortcut } from './shortcut';

const node = (path: string, children: FileNode[] = []): FileNode => ({
  name: path.split('/').pop() || path,
  path,
  children,
});

const TREE = node('/p/', [
  node('/p/src', [node('/p/src/a.ts'), node('/p/src/Lib', [node('/p/src/Lib/x(1).js')])]),
  node('/p/SRC.md'),
  node('/p/notes*.txt'),
]);

describe('collectEntries', () => {
  it('lists every node once, each before its children, children in order', () => {
    expect(collectEntries(TREE).map((e) => e.path)).toEqual([
      '/p/',
      '/p/src',
      '/p/src/a.ts',
      '/p/src/Lib',
      '/p/src/Lib/x(1).js',
      '/p/SRC.md',
      '/p/notes*.txt',
    ]);
    expect(collectEntries(TREE)[4]).toEqual({ path: '/p/src/Lib/x(1).js', name: 'x(1).js' });
  });

  it('lists a tree read from the compact answer without walking its nodes, in the same order', () => {
    const read = readCompactFileTree({ names: ['p', 'src', 'a', 'x.ts', 'y.ts', 'z.md'], depths: [0, 1, 2, 3, 2, 1] });
    expect(collectEntries(read)).toEqual([
      { path: 'p', name: 'p' },
      { path: 'src', name: 'src' },
      { path: 'src/a', name: 'a' },
      { path: 'src/a/x.ts', name: 'x.ts' },
      { path: 'src/y.ts', name: 'y.ts' },
      { path: 'z.md', name: 'z.md' },
    ]);
  });
});

describe('EntryIndex', () => {
  const entries = collectEntries(TREE);
  const index = new EntryIndex(entries);
  it.each([
    ['', 7],
    ['src', 4],
    ['SRC', 1],
    ['(', 1],
    ['*', 1],
    ['.', 4],
    ['x(1', 1],
    ['nothing', 0],
    ['/p/src/a.ts', 1],
    ['ts\n/p', 0],
    ['/', 7],
  ])('text %j shows %i entries, keeping the walk order', (text, count) => {
    const shown = index.filter(text);
    expect(shown).toHaveLength(count);
    expect(shown.every((e) => e.path.includes(text))).toBe(true);
    expect(shown).toEqual(entries.filter((e) => shown.includes(e)));
  });

  it('finds a path that holds the text more than once only once, and the first and last paths', () => {
    const many = new EntryIndex([
      { path: 'aaaa', name: '' },
      { path: 'b', name: '' },
      { path: 'xaa', name: '' },
    ]);
    expect(many.filter('aa').map((e) => e.path)).toEqual(['aaaa', 'xaa']);
    expect(many.filter('b').map((e) => e.path)).toEqual(['b']);
    expect(new EntryIndex([]).filter('a')).toEqual([]);
  });
});

describe('Marker', () => {
  const marked = (path: string, text: string) =>
    splitByMarks(path, new Marker(text).ranges(path))
      .map((piece) => (piece.marked ? '[' + piece.text + ']' : piece.text))
      .join('');
  it.each([
    ['src/SRC/Src.ts', '', 'src/SRC/Src.ts'],
    ['src/SRC/Src.ts', 'src', '[src]/[SRC]/[Src].ts'],
    ['a(b)(c', '(', 'a[(]b)[(]c'],
    ['ab.cd', '.', 'ab[.]cd'],
    ['abxcd', '.', 'abxcd'],
    ['a*b**', '*', 'a[*]b[**]'],
    ['a.*b', '.*', 'a[.*]b'],
    ['aaaa', 'aa', '[aaaa]'],
    ['abab_ab', 'aba', '[aba]b_ab'],
    ['xAbAbAx', 'aba', 'x[AbAbA]x'],
    ['srcsrc', 'src', '[srcsrc]'],
    ['ÄPFEL/äpfel', 'äpfel', '[ÄPFEL]/[äpfel]'],
    ['a\\b', '\\', 'a[\\]b'],
    ['İSTANBUL/istanbul', 'stan', 'İ[STAN]BUL/i[stan]bul'],
  ])('marks %j for %j as %j', (path, text, expected) => {
    expect(marked(path, text)).toBe(expected);
  });

  // Every ASCII punctuation character and a few beyond ASCII, alone and
  // inside a longer text; "İ" lowers to two code units, which sends the
  // marker down its pattern path rather than the plain search.
  const PUNCTUATION = [...'!"#$%&\'()*+,-./:;<=>?@[\\]^_`{|}~'];
  it.each([...PUNCTUATION, 'é', '漢', '😀'])('takes %j literally in a pattern and in marks', (char) => {
    const pattern = new RegExp(escapeForPattern(char), 'gu');
    expect('a' + char + 'b' + char).toMatch(pattern);
    expect([...('xx' + char + char).matchAll(pattern)].map((m) => m.index)).toEqual([2, 2 + char.length]);
    for (const text of [char, 'code' + char + 'view']) {
      expect(new Marker(text).ranges('src' + text + 'a')).toEqual([{ start: 3, end: 3 + text.length }]);
      expect(new Marker(text).ranges('İb' + text + 'a')).toEqual([{ start: 2, end: 2 + text.length }]);
      expect(new Marker(text).ranges('İbnothing')).toEqual([]);
    }
  });

  it('can be reused across paths', () => {
    const marker = new Marker('ab');
    expect(marker.ranges('xab')).toEqual([{ start: 1, end: 3 }]);
    expect(marker.ranges('abx')).toEqual([{ start: 0, end: 2 }]);
  });
});

describe('palette shortcut', () => {
  it.each([
    [{ key: 'k', ctrlKey: true, metaKey: false }, true],
    [{ key: 'k', ctrlKey: false, metaKey: true }, true],
    [{ key: 'K', ctrlKey: true, metaKey: false }, true],
    [{ key: 'k', ctrlKey: false, metaKey: false }, false],
    [{ key: 'j', ctrlKey: true, metaKey: false }, false],
  ])('%j is the shortcut: %s', (event, expected) => {
    expect(isPaletteShortcut(event)).toBe(expected);
  });

  it('names Ctrl on Linux and the Command key on macOS', () => {
    expect(hintShowsCommandKey('Linux x86_64')).toBe(false);
    expect(hintShowsCommandKey('MacIntel')).toBe(true);
  });
});

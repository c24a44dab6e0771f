// The compact file tree answer read back into nodes, as the full form has them.
import { describe, expect, it } from 'vitest';
import { compactTreeEntries, readCompactFileTree } from './compactFileTree';
import type { FileNode } from './messages';

const node = (name: string, path: string, ...children: FileNode[]): FileNode => ({ name, path, children });

describe('readCompactFileTree', () => {
  it.each<[string, { names: string[]; depths: number[] }, FileNode]>([
    ['a project of no files', { names: ['p'], depths: [0] }, node('p', 'p')],
    [
      'folders, an empty one, and a file after a deeper one',
      { names: ['p', 'src', 'a', 'x.ts', 'y.ts', 'empty', 'z.md'], depths: [0, 1, 2, 3, 2, 1, 1] },
      node(
        'p',
        'p',
        node('src', 'src', node('a', 'src/a', node('x.ts', 'src/a/x.ts')), node('y.ts', 'src/y.ts')),
        node('empty', 'empty'),
        node('z.md', 'z.md'),
      ),
    ],
  ])('%s', (_, compact, tree) => {
    const read = readCompactFileTree(compact);
    expect(read).toEqual(tree);
    expect(compactTreeEntries(tree)).toBeUndefined();
  });

  it.each([
    ['no entries', { names: [], depths: [] }],
    ['a depth that skips a level', { names: ['p', 'a'], depths: [0, 2] }],
    ['a second root', { names: ['p', 'q'], depths: [0, 0] }],
    ['fewer depths than names', { names: ['p', 'a'], depths: [0] }],
  ])('refuses %s', (_, compact) => {
    expect(() => readCompactFileTree(compact)).toThrow('The file tree answer is not well formed');
  });
});

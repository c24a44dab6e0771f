// Rows of the file tree from the tree and the expanded paths, the folders a
// chosen file opens, the keys of the tree, and the order in which queued saves reach the disk.
import { describe, expect, it } from 'vitest';
import type { FileNode } from '../../backend/messages';
import { createSaveQueue } from './saveQueue';
import { ancestorPaths, treeKeyAction, treeRows, withExpanded } from './treeRows';

const node = (path: string, ...children: FileNode[]): FileNode => ({
  name: path.split('/').pop() || '/',
  path,
  children,
});
const tree = node(
  '/p/',
  node('/p/src', node('/p/src/lib', node('/p/src/lib/a.ts')), node('/p/src/b.ts')),
  node('/p/empty'),
  node('/p/README.md'),
);

describe('treeRows', () => {
  it.each([
    ['nothing expanded: the root only', {}, ['0 /p/ directory']],
    [
      'the root expanded: its children, collapsed',
      { '/p/': true },
      ['0 /p/ directory', '1 /p/src directory', '1 /p/empty file', '1 /p/README.md file'],
    ],
    [
      'a deep folder open under an open parent',
      { '/p/': true, '/p/src': true, '/p/src/lib': true },
      [
        '0 /p/ directory',
        '1 /p/src directory',
        '2 /p/src/lib directory',
        '3 /p/src/lib/a.ts file',
        '2 /p/src/b.ts file',
        '1 /p/empty file',
        '1 /p/README.md file',
      ],
    ],
    [
      'an open folder under a closed parent stays hidden',
      { '/p/': true, '/p/src/lib': true, '/p/src': false },
      ['0 /p/ directory', '1 /p/src directory', '1 /p/empty file', '1 /p/README.md file'],
    ],
  ])('%s', (_, expanded, rows) => {
    expect(treeRows(tree, expanded).map((row) => `${row.level} ${row.path} ${row.type}`)).toEqual(rows);
  });

  it('walks a tree deeper than the call stack', () => {
    let deep = node('/d/leaf');
    const expanded: Record<string, boolean> = {};
    for (let i = 0; i < 50_000; i++) {
      deep = node(`/d/${i}`, deep);
      expanded[`/d/${i}`] = true;
    }
    const rows = treeRows(deep, expanded);
    expect(rows).toHaveLength(50_001);
    expect(rows[50_000]).toEqual({ path: '/d/leaf', name: 'leaf', level: 50_000, type: 'file' });
  });
});

describe('ancestorPaths and withExpanded', () => {
  it('opens the chain to a chosen file and keeps other entries', () => {
    const chain = ancestorPaths(tree, '/p/src/lib/a.ts');
    expect(chain).toEqual(['/p/', '/p/src', '/p/src/lib']);
    expect(withExpanded({ '/p/README.md': true, '/p/src': false }, chain!)).toEqual({
      '/p/README.md': true,
      '/p/': true,
      '/p/src': true,
      '/p/src/lib': true,
    });
  });

  it('matches exactly, expands nothing for an unknown path, and keeps the same object when nothing changes', () => {
    expect(ancestorPaths(tree, '/p/src/lib/A.ts')).toBeNull();
    expect(ancestorPaths(tree, '/p/')).toEqual([]);
    const expanded = { '/p/': true };
    expect(withExpanded(expanded, ['/p/'])).toBe(expanded);
  });
});

describe('createSaveQueue', () => {
  it('writes saves one at a time in the order they were started, whatever each write takes', async () => {
    const written: string[] = [];
    const busy: boolean[] = [];
    const delays: Record<string, number> = { first: 30, second: 0, third: 10 };
    const queue = createSaveQueue(
      (text) =>
        new Promise<{ ok: boolean; reason?: string }>((resolve) =>
          setTimeout(() => {
            written.push(text);
            resolve(text === 'second' ? { ok: false, reason: 'disk full' } : { ok: true });
          }, delays[text]),
        ),
      (value) => busy.push(value),
    );
    const outcomes = await Promise.all(['first', 'second', 'third'].map((text) => queue.save(text)));
    expect(written).toEqual(['first', 'second', 'third']);
    expect(outcomes).toEqual([{ ok: true }, { ok: false, reason: 'disk full' }, { ok: true }]);
    expect(busy).toEqual([true, false]);
    expect(queue.busy()).toBe(false);
  });

  it('turns a write that throws into a failure with its message and goes on with the next', async () => {
    const queue = createSaveQueue(async (text) => {
      if (text === 'bad') throw new Error('channel closed');
      return { ok: true };
    });
    expect(await queue.save('bad')).toEqual({ failure: 'channel closed' });
    expect(await queue.save('good')).toEqual({ ok: true });
  });
});

describe('treeKeyAction', () => {
  // 0 /p/ (open), 1 src (open), 2 lib (closed), 3 b.ts, 4 empty, 5 README.md
  const expanded = { '/p/': true, '/p/src': true };
  const rows = treeRows(tree, expanded);
  it.each([
    ['ArrowDown', 0, { kind: 'focus', index: 1 }],
    ['ArrowDown', 5, null],
    ['ArrowUp', 3, { kind: 'focus', index: 2 }],
    ['ArrowUp', 0, null],
    ['Home', 4, { kind: 'focus', index: 0 }],
    ['End', 1, { kind: 'focus', index: 5 }],
    ['End', 5, null],
    ['ArrowRight', 2, { kind: 'expand', path: '/p/src/lib' }],
    ['ArrowRight', 1, { kind: 'focus', index: 2 }],
    ['ArrowRight', 3, null],
    ['ArrowRight', 4, null],
    ['ArrowLeft', 1, { kind: 'collapse', path: '/p/src' }],
    ['ArrowLeft', 2, { kind: 'focus', index: 1 }],
    ['ArrowLeft', 3, { kind: 'focus', index: 1 }],
    ['ArrowLeft', 5, { kind: 'focus', index: 0 }],
    ['Enter', 3, { kind: 'activate', index: 3 }],
    [' ', 2, { kind: 'activate', index: 2 }],
    ['a', 2, null],
    ['Tab', 2, null],
  ])('%j on row %i: %j', (key, index, expected) => {
    expect(treeKeyAction(rows, expanded, index, key)).toEqual(expected);
  });

  it('moves onto the first row from no row, and does nothing in an empty tree or on the closed root', () => {
    expect(treeKeyAction(rows, expanded, -1, 'ArrowDown')).toEqual({ kind: 'focus', index: 0 });
    expect(treeKeyAction(rows, expanded, -1, 'Enter')).toBeNull();
    expect(treeKeyAction([], {}, 0, 'ArrowDown')).toBeNull();
    expect(treeKeyAction(treeRows(tree, {}), {}, 0, 'ArrowLeft')).toBeNull();
    // An open folder with no row below it at a deeper level (its children are hidden by a filter, say).
    expect(
      treeKeyAction([{ path: '/x', name: 'x', level: 0, type: 'directory' }], { '/x': true }, 0, 'ArrowRight'),
    ).toBeNull();
  });
});

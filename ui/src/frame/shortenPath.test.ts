// Shortening paths in the middle: what is kept for a given room, that the
// name stays whole while it fits, and that the result never exceeds the room.
import { describe, expect, it } from 'vitest';
import { shortenedParts, shortenedPieces, shortenPath } from './shortenPath';

describe('shortenPath', () => {
  it.each([
    ['src/a/b/c/deep/name.ts', 100, 'src/a/b/c/deep/name.ts'],
    ['src/a/b/c/deep/name.ts', 22, 'src/a/b/c/deep/name.ts'],
    ['src/a/b/c/deep/name.ts', 21, 'src/…/c/deep/name.ts'],
    ['src/a/b/c/deep/name.ts', 18, 'src/…/deep/name.ts'],
    ['src/a/b/c/deep/name.ts', 17, 'src/…/name.ts'],
    ['src/a/b/c/deep/name.ts', 13, 'src/…/name.ts'],
    ['src/a/b/c/deep/name.ts', 12, '…/name.ts'],
    ['src/a/b/c/deep/name.ts', 9, '…/name.ts'],
    ['src/a/b/c/deep/name.ts', 8, '…name.ts'],
    ['src/a/b/c/deep/name.ts', 4, '….ts'],
    ['/home/me/project/src/lib/x.rs', 20, '/home/…/src/lib/x.rs'],
    ['/home/me/project/src/lib/', 17, '/home/…/src/lib/'],
    ['a-very-long-file-name.test.tsx', 12, '…me.test.tsx'],
    ['dir/😀😀😀😀.ts', 7, '…😀.ts'],
    ['dir/😀😀😀😀.ts', 5, '….ts'],
    ['', 5, ''],
    ['name.ts', 3, '…ts'],
  ])('%j in %i characters is %j', (path, max, expected) => {
    const shortened = shortenPath(path, max);
    expect(shortened).toBe(expected);
    expect(shortened.length).toBeLessThanOrEqual(Math.max(max, 2));
  });
});

describe('shortenedPieces', () => {
  const drawn = (path: string, max: number, marks: { start: number; end: number }[]) =>
    shortenedPieces(path, shortenedParts(path, max), marks)
      .map((piece) => (piece.marked ? `[${piece.text}]` : piece.text))
      .join('');
  it.each([
    ['src/a/b/c/deep/name.ts', 100, [{ start: 0, end: 3 }], '[src]/a/b/c/deep/name.ts'],
    // A mark in the left-out middle disappears; one across a cut keeps its kept ends.
    ['src/a/b/c/deep/name.ts', 18, [{ start: 6, end: 7 }], 'src/…/deep/name.ts'],
    ['src/a/b/c/deep/name.ts', 18, [{ start: 2, end: 12 }], 'sr[c/]…[/de]ep/name.ts'],
    [
      'src/a/b/c/deep/name.ts',
      18,
      [
        { start: 0, end: 1 },
        { start: 15, end: 19 },
      ],
      '[s]rc/…/deep/[name].ts',
    ],
    ['abcdef/x.ts', 6, [{ start: 7, end: 8 }], '…/[x].ts'],
  ])('%j in %i with marks %j draws %j', (path, max, marks, expected) => {
    expect(drawn(path, max, marks)).toBe(expected);
  });
});

// The marks drawn for a window of lines: found by binary search among
// ranges ordered by start row, multi-line ranges included when they reach in.
import { describe, expect, it } from 'vitest';
import type { CodeRange } from '../backend/messages';
import { MARK_MARGIN_LINES, markWindowAround, SymbolRanges, windowCovers } from './markWindow';

// A range on editor lines `start`..`end` (back-end rows one less).
const range = (start: number, end = start): CodeRange => ({
  start_row: start - 1,
  start_col: 0,
  end_row: end - 1,
  end_col: 3,
});

// The back end's compact form of `ranges`, in the order given.
function compact(ranges: CodeRange[]): number[] {
  let row = 0;
  return ranges.flatMap((r) => {
    const step = r.start_row - row;
    row = r.start_row;
    return [step, r.start_col, r.end_row - r.start_row, r.end_col];
  });
}

describe('mark window', () => {
  const ranges = [range(1), range(5), range(5), range(9, 12), range(20), range(400), range(401)];

  it.each([
    ['the lines of the window', { first: 5, last: 20 }, [range(5), range(5), range(9, 12), range(20)]],
    ['a range that starts above and reaches in', { first: 10, last: 11 }, [range(9, 12)]],
    ['nothing between ranges', { first: 21, last: 399 }, []],
    ['the last ones', { first: 401, last: 9000 }, [range(401)]],
  ])('%s', (_, window, expected) => {
    expect(SymbolRanges.fromCompact(compact(ranges)).inWindow(window)).toEqual(expected);
  });

  it('orders ranges that came out of order by their start row', () => {
    const shuffled = [range(20), range(5), range(401), range(9, 12), range(1)];
    const read = SymbolRanges.fromCompact(compact(shuffled));
    expect(read.size).toBe(5);
    expect(read.inWindow({ first: 1, last: 500 })).toEqual([range(1), range(5), range(9, 12), range(20), range(401)]);
  });

  it('grows the visible lines by a margin and says when scrolling left the window', () => {
    const window = markWindowAround(1000, 1040);
    expect(window).toEqual({ first: 1000 - MARK_MARGIN_LINES, last: 1040 + MARK_MARGIN_LINES });
    expect(markWindowAround(3, 40).first).toBe(1);
    expect(windowCovers(window, 1100, 1140)).toBe(true);
    expect(windowCovers(window, 1180, 1220)).toBe(false);
    expect(windowCovers(null, 1, 2)).toBe(false);
  });
});

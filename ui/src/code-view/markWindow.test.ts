// The marks drawn for a window of lines: found by binary search among
// ranges ordered by start line, multi-line ranges included when they reach in.
import { describe, expect, it } from 'vitest';
import { MARK_MARGIN_LINES, markWindowAround, rangesInWindow, windowCovers } from './markWindow';
import type { EditorRange } from './positions';

const range = (start: number, end = start): EditorRange => ({
  startLineNumber: start,
  startColumn: 1,
  endLineNumber: end,
  endColumn: 4,
});

describe('mark window', () => {
  const ranges = [range(1), range(5), range(5), range(9, 12), range(20), range(400), range(401)];

  it.each([
    ['the lines of the window', { first: 5, last: 20 }, [range(5), range(5), range(9, 12), range(20)]],
    ['a range that starts above and reaches in', { first: 10, last: 11 }, [range(9, 12)]],
    ['nothing between ranges', { first: 21, last: 399 }, []],
    ['the last ones', { first: 401, last: 9000 }, [range(401)]],
  ])('%s', (_, window, expected) => {
    expect(rangesInWindow(ranges, window)).toEqual(expected);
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

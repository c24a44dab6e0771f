// Which linkable marks to draw: a file can hold tens of thousands of symbols,
// so only those on the lines in view, plus a margin, are handed to the code
// editor, and the window moves when scrolling leaves it.
import type { EditorRange } from './positions';

/** Lines beyond the visible ones on either side that are marked too. */
export const MARK_MARGIN_LINES = 150;

export interface LineWindow {
  first: number;
  last: number;
}

/** The lines to mark around the visible lines `first`..`last`. */
export function markWindowAround(first: number, last: number): LineWindow {
  return { first: Math.max(1, first - MARK_MARGIN_LINES), last: last + MARK_MARGIN_LINES };
}

/** Whether the visible lines still lie inside the marked window. */
export function windowCovers(window: LineWindow | null, first: number, last: number): boolean {
  return window !== null && first >= window.first && last <= window.last;
}

/**
 * The ranges (ordered by start line) that touch the lines of `window`. Ranges
 * are short, so one that starts more than a margin above the window is left
 * out.
 */
export function rangesInWindow(ranges: readonly EditorRange[], window: LineWindow): EditorRange[] {
  const from = window.first - MARK_MARGIN_LINES;
  let low = 0;
  let high = ranges.length;
  while (low < high) {
    const middle = (low + high) >>> 1;
    if (ranges[middle].startLineNumber < from) low = middle + 1;
    else high = middle;
  }
  const out: EditorRange[] = [];
  for (let i = low; i < ranges.length && ranges[i].startLineNumber <= window.last; i++) {
    if (ranges[i].endLineNumber >= window.first) out.push(ranges[i]);
  }
  return out;
}

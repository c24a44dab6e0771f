// Which linkable marks to draw: a file can hold tens of thousands of symbols,
// so only those on the lines in view, plus a margin, are handed to the code
// editor, and the window moves when scrolling leaves it.
import type { CodeRange } from '../backend/messages';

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
 * A file's symbol ranges in back-end units (rows from 0, byte columns), kept
 * flat, four numbers each, ordered by start row; only those in the marked
 * window become editor ranges, so a file of tens of thousands of symbols
 * costs little until it scrolls.
 */
export class SymbolRanges {
  private constructor(private readonly flat: Float64Array) {}

  /**
   * Reads the back end's compact answer: per range, the step of its start row
   * from the previous range's, its start column, its row count beyond the
   * first and its end column.
   */
  static fromCompact(compact: readonly number[]): SymbolRanges {
    const count = Math.floor(compact.length / 4);
    const flat = new Float64Array(count * 4);
    let row = 0;
    let ordered = true;
    for (let i = 0; i < count * 4; i += 4) {
      const step = compact[i];
      if (step < 0) ordered = false;
      row += step;
      flat[i] = row;
      flat[i + 1] = compact[i + 1];
      flat[i + 2] = row + compact[i + 2];
      flat[i + 3] = compact[i + 3];
    }
    return new SymbolRanges(ordered ? flat : sortedByStartRow(flat, count));
  }

  get size(): number {
    return this.flat.length / 4;
  }

  /**
   * The ranges that touch the editor lines of `window`. Ranges are short, so
   * one that starts more than a margin above the window is left out.
   */
  inWindow(window: LineWindow): CodeRange[] {
    const flat = this.flat;
    const from = window.first - 1 - MARK_MARGIN_LINES;
    const firstRow = window.first - 1;
    const lastRow = window.last - 1;
    let low = 0;
    let high = this.size;
    while (low < high) {
      const middle = (low + high) >>> 1;
      if (flat[middle * 4] < from) low = middle + 1;
      else high = middle;
    }
    const out: CodeRange[] = [];
    for (let i = low * 4; i < flat.length && flat[i] <= lastRow; i += 4) {
      if (flat[i + 2] >= firstRow)
        out.push({ start_row: flat[i], start_col: flat[i + 1], end_row: flat[i + 2], end_col: flat[i + 3] });
    }
    return out;
  }
}

function sortedByStartRow(flat: Float64Array, count: number): Float64Array {
  const order = Array.from({ length: count }, (_, i) => i).sort((a, b) => flat[a * 4] - flat[b * 4]);
  const sorted = new Float64Array(flat.length);
  order.forEach((from, to) => sorted.set(flat.subarray(from * 4, from * 4 + 4), to * 4));
  return sorted;
}

// What the quick file search lists and marks: every node of the project tree
// as an entry, the entries whose path holds the typed text (letter case
// matters), and the parts of a path equal to the text ignoring letter case.
import type { FileNode } from '../../../backend/messages';

export interface SearchEntry {
  path: string;
  name: string;
}

/** A marked part of a path: UTF-16 offsets, `end` one past the last. */
export interface MarkRange {
  start: number;
  end: number;
}

/** Every node of the tree, depth-first, each node before its children, children in the order given. */
export function collectEntries(root: FileNode): SearchEntry[] {
  const entries: SearchEntry[] = [];
  const pending: FileNode[] = [root];
  while (pending.length > 0) {
    const node = pending.pop()!;
    entries.push({ path: node.path, name: node.name });
    const children = node.children ?? [];
    for (let i = children.length - 1; i >= 0; i--) pending.push(children[i]);
  }
  return entries;
}

/** The entries whose path contains `text` exactly, in their order; all of them for the empty text. */
export function filterEntries(entries: readonly SearchEntry[], text: string): readonly SearchEntry[] {
  if (text === '') return entries;
  return entries.filter((entry) => entry.path.includes(text));
}

function escapeForPattern(text: string): string {
  return text.replace(/[\\^$.*+?()[\]{}|/-]/g, '\\$&');
}

/**
 * Finds the parts of paths that equal one text ignoring letter case. The text
 * is taken literally; every occurrence is found, overlapping ones included.
 */
export class Marker {
  private readonly lowered: string;
  private readonly pattern: RegExp | null;

  constructor(text: string) {
    this.lowered = text.toLowerCase();
    // For paths with letters whose lower case has another length (so offsets
    // would shift): a zero-width look-ahead matches at every position,
    // overlapping occurrences included.
    this.pattern = text === '' ? null : new RegExp('(?=(' + escapeForPattern(text) + '))', 'giu');
  }

  /** The marked parts of `path`, in order, overlapping or touching parts merged into one. */
  ranges(path: string): MarkRange[] {
    const ranges: MarkRange[] = [];
    if (this.pattern === null) return ranges;
    const add = (start: number, end: number) => {
      const last = ranges[ranges.length - 1];
      if (last !== undefined && start <= last.end) last.end = Math.max(last.end, end);
      else ranges.push({ start, end });
    };
    const lowered = path.toLowerCase();
    if (lowered.length === path.length) {
      for (let at = lowered.indexOf(this.lowered); at !== -1; at = lowered.indexOf(this.lowered, at + 1)) {
        add(at, at + this.lowered.length);
      }
      return ranges;
    }
    this.pattern.lastIndex = 0;
    for (const match of path.matchAll(this.pattern)) add(match.index, match.index + match[1].length);
    return ranges;
  }
}

/** The path cut into plain and marked pieces, in order, for drawing a row. */
export function splitByMarks(path: string, ranges: readonly MarkRange[]): { text: string; marked: boolean }[] {
  const pieces: { text: string; marked: boolean }[] = [];
  let at = 0;
  for (const { start, end } of ranges) {
    if (start > at) pieces.push({ text: path.slice(at, start), marked: false });
    pieces.push({ text: path.slice(start, end), marked: true });
    at = end;
  }
  if (at < path.length) pieces.push({ text: path.slice(at), marked: false });
  return pieces;
}

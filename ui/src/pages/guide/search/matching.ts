// What the quick file search lists and marks: every node of the project tree
// as an entry, the entries whose path holds the typed text (letter case
// matters), and the parts of a path equal to the text ignoring letter case.
import { compactTreeEntries, type FileEntry } from '../../../backend/compactFileTree';
import type { FileNode } from '../../../backend/messages';

export type SearchEntry = FileEntry;

/** A marked part of a path: UTF-16 offsets, `end` one past the last. */
export interface MarkRange {
  start: number;
  end: number;
}

/** Every node of the tree, depth-first, each node before its children, children in the order given. */
export function collectEntries(root: FileNode): SearchEntry[] {
  const listed = compactTreeEntries(root);
  if (listed !== undefined) return listed;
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

/**
 * The entries with their paths joined into one text, so that finding the
 * paths that contain a text is one scan of it rather than one search per
 * path (the paths that arrive from the back end are slow to search one by
 * one in the web view's engine).
 */
export class EntryIndex {
  readonly entries: readonly SearchEntry[];
  private readonly joined: string;
  private readonly starts: Int32Array;

  constructor(entries: readonly SearchEntry[]) {
    this.entries = entries;
    this.starts = new Int32Array(entries.length + 1);
    let at = 0;
    entries.forEach((entry, i) => {
      this.starts[i] = at;
      at += entry.path.length + 1;
    });
    this.starts[entries.length] = at;
    this.joined = entries.map((entry) => entry.path).join('\n');
  }

  /** The entries whose path contains `text` exactly (letter case matters), in order; all of them for the empty text. */
  filter(text: string): readonly SearchEntry[] {
    if (text === '') return this.entries;
    // A text holding the separator could match across two paths.
    if (text.includes('\n')) return this.entries.filter((entry) => entry.path.includes(text));
    const shown: SearchEntry[] = [];
    // Matches come in order, so the entry that holds one is found by walking on from the last.
    let index = 0;
    for (let at = this.joined.indexOf(text); at !== -1; at = this.joined.indexOf(text, this.starts[index])) {
      while (this.starts[index + 1] <= at) index++;
      shown.push(this.entries[index]);
      index++;
    }
    return shown;
  }
}

/**
 * `text` as a pattern that matches it literally. Under the `u` flag only the
 * pattern syntax characters and "/" may be escaped (an escaped "-" is a
 * syntax error there), and those are exactly the ones that need it.
 */
export function escapeForPattern(text: string): string {
  return text.replace(/[\\^$.*+?()[\]{}|/]/g, '\\$&');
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

// The editor document as plain JSON, and the names the guide format and the
// editor share: node and mark types, mark order, symbol-link targets.

export interface DocMark {
  type: string;
  attrs?: Record<string, unknown>;
}

export interface DocNode {
  type: string;
  attrs?: Record<string, unknown>;
  content?: DocNode[];
  marks?: DocMark[];
  text?: string;
}

/** The prefix of a symbol-link target; the fields follow, separated by `SYMBOL_TARGET_SEPARATOR`. */
export const SYMBOL_TARGET_PREFIX = 'quorvels||';
export const SYMBOL_TARGET_SEPARATOR = '||';
/** Attributes a web link read from a file carries besides its `href`. */
export const LINK_READ_ATTRS = { target: '_blank', rel: 'noopener noreferrer nofollow', class: null } as const;
/** Mark names in mark order: from the innermost to the outermost wrapping. */
export const MARK_ORDER = ['link', 'bold', 'code', 'italic', 'strike'] as const;
export const MARK_RANK: Readonly<Record<string, number>> = Object.fromEntries(MARK_ORDER.map((name, i) => [name, i]));
/** Emphasis marks from the outermost to the innermost wrapping, as the writer nests them. */
export const EMPHASIS_ORDER = ['strike', 'italic', 'bold'] as const;
/** Node types holding markdown the editor has no node for, kept as source text in `attrs.source`. */
/** A blank as the markdown parser sees one, for the writer and the saved form alike. */
export const WHITESPACE = /\s/;
const PUNCTUATION = /\p{P}|\p{S}/u;

/** A character as emphasis markers see it: 0 other, 1 whitespace (or none), 2 punctuation. */
export type CharClass = 0 | 1 | 2;

export function classifyChar(ch: string | undefined): CharClass {
  if (ch === undefined || WHITESPACE.test(ch)) return 1;
  return PUNCTUATION.test(ch) ? 2 : 0;
}

export const VERBATIM_BLOCK = 'verbatimBlock';
export const VERBATIM_INLINE = 'verbatimInline';

/**
 * The emphasis mark opened first at `items[start]`: of the marks in
 * `available` that the item carries, the one shared by the longest run of
 * neighbours, ties going to the outer mark; `end` is one past that run.
 * Null when the item carries none of them.
 */
export function emphasisRunAt<T>(
  items: readonly T[],
  start: number,
  available: readonly string[],
  has: (item: T, mark: string) => boolean,
): { mark: string; end: number } | null {
  let best: { mark: string; end: number } | null = null;
  for (const mark of available) {
    if (!has(items[start], mark)) continue;
    let end = start + 1;
    while (end < items.length && has(items[end], mark)) end++;
    if (best === null || end > best.end) best = { mark, end };
  }
  return best;
}

function isWrittenInline(node: DocNode): boolean {
  if (node.type === 'text') return (node.text ?? '').length > 0;
  return node.type === 'symbolLink' || node.type === 'hardBreak' || node.type === VERBATIM_INLINE;
}

function sameAttrs(a: Record<string, unknown> | undefined, b: Record<string, unknown> | undefined): boolean {
  if (a === b) return true;
  const aKeys = Object.keys(a ?? {});
  if (aKeys.length !== Object.keys(b ?? {}).length) return false;
  return aKeys.every((key) => a![key] === b?.[key]);
}

export function sameMarks(a: DocMark[] | undefined, b: DocMark[] | undefined): boolean {
  const left = a ?? [];
  const right = b ?? [];
  return (
    left.length === right.length &&
    left.every((mark, i) => mark.type === right[i].type && sameAttrs(mark.attrs, right[i].attrs))
  );
}

/** Neighbouring texts with the same marks become one text, as in the editor. */
export function joinTexts(nodes: DocNode[]): DocNode[] {
  const out: DocNode[] = [];
  for (const node of nodes) {
    const last = out[out.length - 1];
    if (last !== undefined && last.type === 'text' && node.type === 'text' && sameMarks(last.marks, node.marks)) {
      out[out.length - 1] = { ...last, text: (last.text ?? '') + (node.text ?? '') };
    } else {
      out.push(node);
    }
  }
  return out;
}

/** Whether a node is a paragraph the writer writes nothing in. */
export function isEmptyParagraph(node: DocNode): boolean {
  return node.type === 'paragraph' && !(node.content ?? []).some(isWrittenInline);
}

/**
 * The blocks with each run of neighbouring non-empty paragraphs made one,
 * joined by a line end: a save writes them as one paragraph and a reload
 * reads them so. The blocks given are not changed.
 */
export function joinParagraphRuns(blocks: DocNode[]): DocNode[] {
  // A run is gathered first and joined once, so a long run costs its length rather than its length squared.
  const out: DocNode[] = [];
  let run: DocNode[] | null = null;
  const endRun = (): void => {
    if (run !== null) out[out.length - 1] = { ...out[out.length - 1], content: joinTexts(run) };
  };
  for (const block of blocks) {
    const joins = block.type === 'paragraph' && !isEmptyParagraph(block);
    if (joins && run !== null) {
      run.push({ type: 'text', text: '\n' });
      for (const node of block.content!) run.push(node);
      continue;
    }
    endRun();
    run = joins ? [...block.content!] : null;
    out.push(block);
  }
  endRun();
  return out;
}

/** The inline nodes the writer writes something for (text with text, symbol links, hard breaks, verbatim source), neighbouring texts joined. */
export function writtenInlines(nodes: DocNode[]): DocNode[] {
  return joinTexts(nodes.filter(isWrittenInline));
}

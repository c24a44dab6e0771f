// Guide reader: turns guide markdown into the editor document (the format is
// described in docs/guide-format.md). What the document cannot hold is kept
// verbatim; a guide that would not save back faithfully is refused.
import { fromMarkdown } from 'mdast-util-from-markdown';
import { gfmFromMarkdown } from 'mdast-util-gfm';
import { gfm } from 'micromark-extension-gfm';
import type { Nodes as MdNode, Root as MdRoot, PhrasingContent, Definition } from 'mdast';
import type { DocMark, DocNode } from './document';
import {
  classifyChar,
  joinTexts,
  LINK_READ_ATTRS,
  MARK_RANK,
  SYMBOL_TARGET_PREFIX,
  SYMBOL_TARGET_SEPARATOR,
  VERBATIM_BLOCK,
  VERBATIM_INLINE,
} from './document';
import { savedForm } from './savedForm';
import { destinationToMarkdown } from './escaping';
import { documentToMarkdown } from './writer';

export const WRONG_TYPE_MESSAGE = 'Wrong type to get marked text';
export const UNREADABLE_MESSAGE = 'This guide could not be read';
export const UNSTABLE_MESSAGE = 'Saving would change parts of this guide';
/** How deeply block quotes and lists may nest; the markdown parser's time grows much faster than the depth. */
export const MAX_NESTING = 64;
export const TOO_DEEP_MESSAGE = `This guide nests block quotes and lists more than ${MAX_NESTING} deep`;
/**
 * How many comparisons of emphasis markers one paragraph may ask of the
 * parser, which compares each closing marker with every opening one still
 * waiting before it: about a second's work.
 */
export const MAX_EMPHASIS_WORK = 1_000_000;
export const TOO_MANY_MARKERS_MESSAGE = 'This guide leaves too many emphasis markers open in one paragraph';

/** A guide text that cannot be turned into a document that saves back faithfully. */
export class GuideReadError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'GuideReadError';
  }
}

export type GuideReading = { ok: true; doc: DocNode } | { ok: false; message: string };

interface ReaderContext {
  source: string;
  /** The destination of each definition by its label; the first definition of a label wins. */
  definitions: Map<string, string>;
  /** Labels used by reference-style links and images, which are kept verbatim with their definitions. */
  referenced: Set<string>;
  /** How many block quotes and lists enclose the node being read. */
  containerDepth: number;
}

const PARSE_OPTIONS = { extensions: [gfm()], mdastExtensions: [gfmFromMarkdown()] };

/**
 * Parses guide markdown as the reader does; throws `GuideReadError` when it
 * nests too deeply or leaves too many emphasis markers open.
 */
export function parseMarkdown(text: string): MdRoot {
  if (nestingBound(text) > MAX_NESTING) throw new GuideReadError(TOO_DEEP_MESSAGE);
  if (emphasisWorkBound(text) > MAX_EMPHASIS_WORK) throw new GuideReadError(TOO_MANY_MARKERS_MESSAGE);
  return fromMarkdown(text, PARSE_OPTIONS);
}

const LIST_BULLET = /[-+*]/;
const DIGIT = /[0-9]/;
const BLANK_OR_END = /^[ \t\r\n]?$/;

/**
 * The depth of block quotes and lists in `text`, estimated in one pass and
 * never below half the real depth: a line opens containers only up to its
 * own container markers (`>`, list bullets and numbers at its start) plus the
 * list items it continues, each taking two to four columns of its indentation
 * (four as the writer indents, so a written guide's estimate is its depth).
 */
function nestingBound(text: string): number {
  let deepest = 0;
  let i = 0;
  while (i < text.length) {
    let columns = 0;
    let markers = 0;
    for (;;) {
      const ch = text[i];
      if (ch === ' ' || ch === '\t') {
        columns += ch === ' ' ? 1 : 4;
        i++;
        continue;
      }
      if (ch === '>' || (ch !== undefined && LIST_BULLET.test(ch) && BLANK_OR_END.test(text[i + 1] ?? ''))) {
        i++;
      } else if (ch !== undefined && DIGIT.test(ch)) {
        let end = i;
        while (end - i < 9 && DIGIT.test(text[end] ?? '')) end++;
        if ((text[end] !== '.' && text[end] !== ')') || !BLANK_OR_END.test(text[end + 1] ?? '')) break;
        i = end + 1;
      } else {
        break;
      }
      markers++;
      deepest = Math.max(deepest, markers + Math.floor(columns / 4));
      // The blank after a marker belongs to it.
      if (text[i] === ' ' || text[i] === '\t') i++;
    }
    while (i < text.length && text[i] !== '\n' && text[i] !== '\r') i++;
    i++;
  }
  return deepest;
}

/**
 * The comparisons of emphasis markers the parser makes, estimated in one
 * pass: every run of "*", "_" or "~" that can close is compared with each run
 * still open in its paragraph (which ends at a blank line) and closes one of
 * them; a run that closes none and can open stays open. So n runs left open
 * before n closing ones count about n² / 2, as the parser's time grows. Code
 * spans and links are not told apart, which only adds.
 */
function emphasisWorkBound(text: string): number {
  let work = 0;
  let open = 0;
  let blankLine = true;
  for (let i = 0; i < text.length;) {
    const ch = text[i];
    if (ch === '\n' || ch === '\r') {
      if (blankLine) open = 0;
      blankLine = true;
      i++;
      continue;
    }
    if (ch !== ' ' && ch !== '\t') blankLine = false;
    if (ch === '\\') {
      // An escaped character is text; a backslash before a line end is a hard break.
      i += text[i + 1] === '\n' || text[i + 1] === '\r' ? 1 : 2;
      continue;
    }
    if (ch !== '*' && ch !== '_' && ch !== '~') {
      i++;
      continue;
    }
    let end = i + 1;
    while (text[end] === ch) end++;
    const before = classifyChar(text[i - 1]);
    const after = classifyChar(text[end]);
    const opens = after !== 1 && (after !== 2 || before !== 0);
    const closes = before !== 1 && (before !== 2 || after !== 0);
    if (closes && open > 0) {
      work += open;
      open--;
      if (work > MAX_EMPHASIS_WORK) return work;
    } else if (opens) {
      open++;
    }
    i = end;
  }
  return work;
}

function collectReferences(node: MdNode, into: Set<string>): void {
  if (node.type === 'linkReference' || node.type === 'imageReference') into.add(node.identifier);
  if ('children' in node) for (const child of node.children) collectReferences(child as MdNode, into);
}

function sourceOf(node: MdNode, ctx: ReaderContext): string {
  const start = node.position?.start.offset;
  const end = node.position?.end.offset;
  if (start === undefined || end === undefined) throw new GuideReadError(WRONG_TYPE_MESSAGE);
  const raw = ctx.source.slice(start, end).replace(/\n+$/, '');
  if (ctx.containerDepth === 0) return raw;
  // Inside a block quote or list item, later lines carry the container's prefix: cut it.
  const column = node.position!.start.column - 1;
  return raw
    .split('\n')
    .map((line, index) => (index > 0 && /^[ >]*$/.test(line.slice(0, column)) ? line.slice(column) : line))
    .join('\n');
}

function verbatimBlock(node: MdNode, ctx: ReaderContext): DocNode {
  return { type: VERBATIM_BLOCK, attrs: { source: sourceOf(node, ctx) } };
}

function readBlocks(nodes: MdNode[], ctx: ReaderContext): DocNode[] {
  const out: DocNode[] = [];
  for (const node of nodes) {
    const block = readBlock(node, ctx);
    if (block !== null) out.push(block);
  }
  return out;
}

function withContainer<T>(ctx: ReaderContext, read: () => T): T {
  ctx.containerDepth++;
  try {
    return read();
  } finally {
    ctx.containerDepth--;
  }
}

function readBlock(node: MdNode, ctx: ReaderContext): DocNode | null {
  switch (node.type) {
    case 'heading':
      return { type: 'heading', attrs: { level: node.depth }, content: readInlines(node.children, [], ctx) };
    case 'paragraph':
      return { type: 'paragraph', content: readInlines(node.children, [], ctx) };
    case 'list':
      return withContainer(ctx, () => ({
        type: node.ordered ? 'orderedList' : 'bulletList',
        ...(node.ordered ? { attrs: { start: 1 } } : {}),
        content: node.children.map((item) => readListItem(item, ctx)),
      }));
    case 'blockquote': {
      const content = withContainer(ctx, () => readBlocks(node.children, ctx));
      return { type: 'blockquote', content: content.length > 0 ? content : [{ type: 'paragraph', content: [] }] };
    }
    case 'code': {
      const info =
        node.lang === null || node.lang === undefined ? null : node.meta ? node.lang + ' ' + node.meta : node.lang;
      return {
        type: 'codeBlock',
        attrs: { language: info },
        content: node.value.length > 0 ? [{ type: 'text', text: node.value }] : [],
      };
    }
    case 'thematicBreak':
      return { type: 'horizontalRule' };
    case 'definition':
      // Definitions serve to resolve links; one that a kept reference needs stays with it.
      return ctx.referenced.has(node.identifier) && !/^\d+$/.test(node.identifier) ? verbatimBlock(node, ctx) : null;
    default:
      return verbatimBlock(node, ctx);
  }
}

function readListItem(item: MdNode, ctx: ReaderContext): DocNode {
  const children = 'children' in item ? (item.children as MdNode[]) : [];
  const content = readBlocks(children, ctx);
  // A list item starts with a paragraph in the editor; an item that does not gets an empty one.
  if (content.length === 0 || content[0].type !== 'paragraph') content.unshift({ type: 'paragraph', content: [] });
  return { type: 'listItem', content };
}

function sortMarks(marks: DocMark[]): DocMark[] {
  return [...marks].sort((a, b) => (MARK_RANK[a.type] ?? 99) - (MARK_RANK[b.type] ?? 99));
}

function addMark(marks: DocMark[], mark: DocMark): DocMark[] {
  if (marks.some((m) => m.type === mark.type)) return marks;
  return sortMarks([...marks, mark]);
}

function withMarks(node: DocNode, marks: DocMark[]): DocNode {
  return marks.length > 0 ? { ...node, marks } : node;
}

function isLiteralAutolink(node: MdNode, ctx: ReaderContext): boolean {
  const start = node.position?.start.offset;
  if (start === undefined) return true;
  const ch = ctx.source[start];
  return ch !== '[' && ch !== '<';
}

function plainText(nodes: PhrasingContent[]): string {
  let text = '';
  for (const node of nodes) {
    if ('value' in node && typeof node.value === 'string') text += node.value;
    else if ('children' in node) text += plainText(node.children as PhrasingContent[]);
  }
  return text;
}

// The identifier is the last field and takes the rest of the target: rules
// that name a node by its text can put the separator in one (a `case "||":`).
function symbolLinkFromTarget(url: string, name: string): DocNode {
  const pieces = url.split(SYMBOL_TARGET_SEPARATOR);
  const id = pieces.slice(3).join(SYMBOL_TARGET_SEPARATOR);
  return { type: 'symbolLink', attrs: { name, path: pieces[2] ?? '', id, version: pieces[1] ?? '' } };
}

const EMPHASIS_NODE_MARKS: Record<string, string> = { strong: 'bold', emphasis: 'italic', delete: 'strike' };

function readInlines(nodes: PhrasingContent[], marks: DocMark[], ctx: ReaderContext): DocNode[] {
  const out: DocNode[] = [];
  for (const node of nodes) readInline(node, marks, ctx, out);
  return joinTexts(out);
}

function readInline(node: PhrasingContent, marks: DocMark[], ctx: ReaderContext, out: DocNode[]): void {
  switch (node.type) {
    case 'text':
      if (node.value.length > 0) out.push(withMarks({ type: 'text', text: node.value }, marks));
      return;
    case 'inlineCode':
      out.push({ type: 'text', text: node.value, marks: addMark(marks, { type: 'code' }) });
      return;
    case 'strong':
    case 'emphasis':
    case 'delete': {
      const markMarks = addMark(marks, { type: EMPHASIS_NODE_MARKS[node.type] });
      for (const child of node.children) readInline(child, markMarks, ctx, out);
      return;
    }
    case 'break':
      out.push(withMarks({ type: 'hardBreak' }, marks));
      return;
    case 'link':
      readLink(node, marks, ctx, out);
      return;
    default:
      out.push(withMarks({ type: VERBATIM_INLINE, attrs: { source: sourceOf(node, ctx) } }, marks));
  }
}

function readLink(
  node: PhrasingContent & { type: 'link' },
  marks: DocMark[],
  ctx: ReaderContext,
  out: DocNode[],
): void {
  if (isLiteralAutolink(node, ctx)) {
    // A bare address in running text stays the text it was typed as.
    const text = plainText(node.children);
    if (text.length > 0) out.push(withMarks({ type: 'text', text }, marks));
    return;
  }
  const defined = ctx.definitions.get(node.url);
  const href = defined === undefined ? node.url : defined;
  const emphasis = marks.filter((mark) => mark.type !== 'link');
  if (href.startsWith(SYMBOL_TARGET_PREFIX)) {
    out.push(withMarks(symbolLinkFromTarget(href, plainText(node.children)), emphasis));
    return;
  }
  const linkMarks = addMark(emphasis, { type: 'link', attrs: { href, ...LINK_READ_ATTRS } });
  const before = out.length;
  for (const child of node.children) readInline(child, linkMarks, ctx, out);
  // A link without text has nothing to edit: it is kept as its source, with
  // a numbered target spelled out, since the numbers are given anew on save.
  if (out.length === before) {
    const source = defined === undefined ? sourceOf(node, ctx) : '[](' + destinationToMarkdown(href) + ')';
    out.push(withMarks({ type: VERBATIM_INLINE, attrs: { source } }, emphasis));
  }
}

/**
 * The destination of each top-level definition by its label, the first
 * definition of a label winning: what a numbered link such as `[greet](0)`
 * points to.
 */
export function linkDefinitions(root: MdRoot): Map<string, string> {
  const definitions = new Map<string, string>();
  for (const child of root.children) {
    const definition = child as Definition;
    if (child.type === 'definition' && !definitions.has(definition.identifier))
      definitions.set(definition.identifier, definition.url);
  }
  return definitions;
}

/**
 * Reads guide markdown into an editor document. Throws `GuideReadError` when
 * the text holds something the document cannot carry.
 */
export function markdownToDocument(text: string): DocNode {
  const root = parseMarkdown(text);
  const ctx: ReaderContext = {
    source: text,
    definitions: linkDefinitions(root),
    referenced: new Set(),
    containerDepth: 0,
  };
  collectReferences(root, ctx.referenced);
  return { type: 'doc', content: readBlocks(root.children as MdNode[], ctx) };
}

/**
 * Reads a guide for editing: the document, or why it must not be edited.
 * A guide is editable only when writing its document and reading that again
 * gives the same document, so a save never changes what the file says.
 */
export function readGuide(text: string): GuideReading {
  try {
    const doc = markdownToDocument(text);
    const written = documentToMarkdown(doc);
    // Reading is a function of the text, so a guide already in the written form reads back as `doc`.
    const again = written === text ? doc : markdownToDocument(written);
    if (JSON.stringify(again) !== JSON.stringify(savedForm(doc))) return { ok: false, message: UNSTABLE_MESSAGE };
    return { ok: true, doc };
  } catch (error) {
    return { ok: false, message: error instanceof GuideReadError ? error.message : UNREADABLE_MESSAGE };
  }
}

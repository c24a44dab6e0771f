// Guide writer: turns the editor document into guide markdown (the format is
// described in docs/guide-format.md). Writing escapes what would change
// meaning, so that reading the text back gives the document's saved form.
import type { DocMark, DocNode } from './document';
import {
  EMPHASIS_ORDER,
  emphasisRunAt,
  SYMBOL_TARGET_PREFIX,
  SYMBOL_TARGET_SEPARATOR,
  VERBATIM_BLOCK,
  VERBATIM_INLINE,
  WHITESPACE,
  writtenInlines,
} from './document';

interface LinkEntry {
  id: string;
  url: string;
}

interface WriterState {
  links: LinkEntry[];
}

const enum Tok {
  Text,
  Open,
  Close,
  Lit,
}

/** One piece of inline output: text still to escape, an emphasis marker, or finished markdown. */
interface InlineToken {
  k: Tok;
  s: string;
  /** Text only: write the first / last character as a character reference. */
  refFirst?: boolean;
  refLast?: boolean;
  /** Open only: the marker that closes it. */
  partner?: InlineToken;
}

const EMPHASIS_MARKERS: Record<string, string> = { strike: '~~', italic: '*', bold: '**' };
const HARD_BREAK = '\\\n';

const PUNCTUATION = /\p{P}|\p{S}/u;
const ASCII_PUNCTUATION = /[!-/:-@[-`{-~]/;
const ALNUM = /[\p{L}\p{N}]/u;
/** Characters whose presence sends a text through the slow escaping path. */
const TEXT_SPECIAL = /[\\*_`~[\]<&!\n\r\t]|[wW]{3}\.|:\/\//;
const LINE_START_SPECIAL = /^[\s#\-+>=:|\d]/;
const ENTITY_LIKE = /^&(?:#[0-9]{1,7};|#[xX][0-9a-fA-F]{1,6};|[A-Za-z][A-Za-z0-9]{0,31};)/;
const ORDERED_START = /^\d{1,9}[.)]/;

type CharClass = 0 | 1 | 2; // other, whitespace, punctuation

function classifyChar(ch: string | undefined): CharClass {
  if (ch === undefined || WHITESPACE.test(ch)) return 1;
  return PUNCTUATION.test(ch) ? 2 : 0;
}

function charRef(ch: string): string {
  return '&#' + ch.codePointAt(0) + ';';
}

function marksOf(node: DocNode): DocMark[] {
  return node.marks ?? [];
}

function hasMark(node: DocNode, name: string): boolean {
  return marksOf(node).some((mark) => mark.type === name);
}

function findMark(node: DocNode, name: string): DocMark | undefined {
  return marksOf(node).find((mark) => mark.type === name);
}

/** Writes a reference destination so that CommonMark reads back exactly `url`. */
export function destinationToMarkdown(url: string): string {
  if (isPlainDestination(url)) return url;
  let out = '<';
  for (let i = 0; i < url.length; i++) {
    const ch = url[i];
    if (ch === '<' || ch === '>' || ch === '\\') out += '\\' + ch;
    else if (ch === '\n' || ch === '\r') out += charRef(ch);
    else if (ch === '&' && ENTITY_LIKE.test(url.slice(i))) out += '\\&';
    else out += ch;
  }
  return out + '>';
}

function isPlainDestination(url: string): boolean {
  if (url.length === 0 || url[0] === '<') return false;
  let depth = 0;
  for (let i = 0; i < url.length; i++) {
    const ch = url[i];
    const code = url.charCodeAt(i);
    if (code <= 0x20 || code === 0x7f) return false;
    if (ch === '\\' && i + 1 < url.length && ASCII_PUNCTUATION.test(url[i + 1])) return false;
    if (ch === '&' && ENTITY_LIKE.test(url.slice(i))) return false;
    if (ch === '(') depth++;
    else if (ch === ')' && --depth < 0) return false;
  }
  return depth === 0;
}

/** Writes a code span holding `text` (which holds no line end). */
function codeSpan(text: string): string {
  let longest = 0;
  for (const run of text.match(/`+/g) ?? []) longest = Math.max(longest, run.length);
  const fence = '`'.repeat(longest + 1);
  const allSpaces = /^ *$/.test(text);
  const pad =
    !allSpaces &&
    (text[0] === '`' || text[text.length - 1] === '`' || (text[0] === ' ' && text[text.length - 1] === ' '));
  return pad ? fence + ' ' + text + ' ' + fence : fence + text + fence;
}

function pushText(tokens: InlineToken[], s: string): void {
  if (s.length === 0) return;
  const last = tokens[tokens.length - 1];
  if (last !== undefined && last.k === Tok.Text) last.s += s;
  else tokens.push({ k: Tok.Text, s });
}

function pushLit(tokens: InlineToken[], s: string): void {
  tokens.push({ k: Tok.Lit, s });
}

function appendTokens(target: InlineToken[], source: InlineToken[]): void {
  for (const token of source) {
    if (token.k === Tok.Text) pushText(target, token.s);
    else target.push(token);
  }
}

/** Tokens of one inline node with its link and code marks; emphasis marks are written by the caller. */
function inlineNodeTokens(node: DocNode, state: WriterState, tokens: InlineToken[]): void {
  if (node.type === 'text') {
    const text = node.text ?? '';
    const link = findMark(node, 'link');
    if (link !== undefined) pushLit(tokens, '[');
    if (hasMark(node, 'code')) {
      // A code span cannot hold a line end, so line ends stay outside the backticks.
      const parts = text.split(/([\r\n])/);
      for (const part of parts) {
        if (part === '\n' || part === '\r') pushText(tokens, part);
        else if (part.length > 0) pushLit(tokens, codeSpan(part));
      }
    } else {
      pushText(tokens, text);
    }
    if (link !== undefined) pushLit(tokens, '](' + addLink(state, hrefOf(link)) + ')');
  } else if (node.type === 'symbolLink') {
    pushLit(tokens, '[');
    pushText(tokens, String(node.attrs?.name ?? ''));
    pushLit(tokens, '](' + addLink(state, symbolTarget(node)) + ')');
  } else if (node.type === 'hardBreak' || node.type === VERBATIM_INLINE) {
    const link = findMark(node, 'link');
    if (link !== undefined) pushLit(tokens, '[');
    pushLit(tokens, node.type === 'hardBreak' ? HARD_BREAK : String(node.attrs?.source ?? ''));
    if (link !== undefined) pushLit(tokens, '](' + addLink(state, hrefOf(link)) + ')');
  }
}

function hrefOf(mark: DocMark): string {
  const href = mark.attrs?.href;
  return typeof href === 'string' ? href : '';
}

function symbolTarget(node: DocNode): string {
  const attrs = node.attrs ?? {};
  const field = (name: string) => String(attrs[name] ?? '');
  return (
    SYMBOL_TARGET_PREFIX +
    field('version') +
    SYMBOL_TARGET_SEPARATOR +
    field('path') +
    SYMBOL_TARGET_SEPARATOR +
    field('id')
  );
}

function addLink(state: WriterState, url: string): string {
  const id = String(state.links.length);
  state.links.push({ id, url });
  return id;
}

/**
 * Tokens of a run of inline nodes, opening each emphasis mark once over the
 * neighbours that share it (the longest shared run outermost; for a lone node
 * strike, then italic, then bold), with blanks at the edges of a marked run
 * moved outside its markers.
 */
function inlineRunTokens(nodes: DocNode[], available: readonly string[], state: WriterState): InlineToken[] {
  const tokens: InlineToken[] = [];
  let i = 0;
  while (i < nodes.length) {
    const run = nodes[i].marks === undefined ? null : emphasisRunAt(nodes, i, available, hasMark);
    if (run === null) {
      inlineNodeTokens(nodes[i], state, tokens);
      i++;
      continue;
    }
    const inner = inlineRunTokens(
      nodes.slice(i, run.end),
      available.filter((mark) => mark !== run.mark),
      state,
    );
    wrapEmphasis(tokens, inner, EMPHASIS_MARKERS[run.mark]);
    i = run.end;
  }
  return tokens;
}

/** Whether a token is a hard break written outside any link. */
function isBreakToken(token: InlineToken | undefined): boolean {
  return token !== undefined && token.k === Tok.Lit && token.s === HARD_BREAK;
}

/** Takes the blanks and hard breaks at the start (or end) of `inner` off it and returns them as tokens. */
function takeEdgeBlanks(inner: InlineToken[], fromEnd: boolean): InlineToken[] {
  const taken: InlineToken[] = [];
  for (;;) {
    const token = fromEnd ? inner[inner.length - 1] : inner[0];
    if (isBreakToken(token)) {
      taken.push(fromEnd ? inner.pop()! : inner.shift()!);
      continue;
    }
    if (token === undefined || token.k !== Tok.Text) break;
    const core = fromEnd ? token.s.replace(/\s+$/, '') : token.s.replace(/^\s+/, '');
    const blanks = fromEnd ? token.s.slice(core.length) : token.s.slice(0, token.s.length - core.length);
    if (blanks.length > 0) taken.push({ k: Tok.Text, s: blanks });
    token.s = core;
    if (core.length > 0) break;
    if (fromEnd) inner.pop();
    else inner.shift();
  }
  return fromEnd ? taken.reverse() : taken;
}

function wrapEmphasis(tokens: InlineToken[], inner: InlineToken[], marker: string): void {
  const leading = takeEdgeBlanks(inner, false);
  const trailing = takeEdgeBlanks(inner, true);
  appendTokens(tokens, leading);
  if (inner.length > 0) {
    const close: InlineToken = { k: Tok.Close, s: marker };
    tokens.push({ k: Tok.Open, s: marker, partner: close });
    appendTokens(tokens, inner);
    tokens.push(close);
  }
  appendTokens(tokens, trailing);
}

// The markdown parser classifies UTF-16 code units, so a character beyond the BMP counts as a letter.
function tokenFirstChar(token: InlineToken | undefined): string | undefined {
  return token === undefined || token.s.length === 0 ? undefined : token.s[0];
}

function tokenLastChar(token: InlineToken | undefined): string | undefined {
  return token === undefined || token.s.length === 0 ? undefined : token.s[token.s.length - 1];
}

/**
 * Where asterisks that close one span touch asterisks that open the next,
 * the opening span is written with underscores, so the two stay apart.
 */
function separateStarRuns(tokens: InlineToken[]): void {
  for (let i = 1; i < tokens.length; i++) {
    const token = tokens[i];
    if (token.k !== Tok.Open || token.s[0] !== '*') continue;
    let j = i - 1;
    while (j >= 0 && tokens[j].k === Tok.Open && tokens[j].s[0] === '*') j--;
    if (j < 0 || tokens[j].k !== Tok.Close || tokens[j].s[0] !== '*') continue;
    token.s = token.s.replace(/\*/g, '_');
    token.partner!.s = token.s;
  }
}

function isMarker(token: InlineToken | undefined): boolean {
  return token !== undefined && (token.k === Tok.Open || token.k === Tok.Close);
}

/**
 * Makes every run of emphasis markers open and close where it stands. Markers
 * of one character that touch form one delimiter run; when the run touches a
 * letter on one side and punctuation or a blank on the other, the letter is
 * written as a character reference, which reads as punctuation.
 */
function fixFlanking(tokens: InlineToken[]): void {
  separateStarRuns(tokens);
  let i = 0;
  while (i < tokens.length) {
    if (!isMarker(tokens[i])) {
      i++;
      continue;
    }
    let end = i + 1;
    while (isMarker(tokens[end]) && tokens[end].s[0] === tokens[i].s[0]) end++;
    let opens = false;
    let closes = false;
    for (let k = i; k < end; k++) {
      if (tokens[k].k === Tok.Open) opens = true;
      else closes = true;
    }
    const before = tokens[i - 1];
    const after = tokens[end];
    let prev = classifyChar(tokenLastChar(before));
    let next = classifyChar(tokenFirstChar(after));
    if (opens && next === 1 && after?.k === Tok.Text) {
      after.refFirst = true;
      next = 2;
    }
    if (closes && prev === 1 && before?.k === Tok.Text) {
      before.refLast = true;
      prev = 2;
    }
    // An opening run before punctuation needs punctuation or a blank behind it; a closing run likewise ahead.
    if (opens && next === 2 && prev === 0 && before?.k === Tok.Text) before.refLast = true;
    if (closes && prev === 2 && next === 0 && after?.k === Tok.Text) after.refFirst = true;
    // An underscore run between letters neither opens nor closes.
    if (tokens[i].s[0] === '_') {
      if (closes && next === 0 && after?.k === Tok.Text) after.refFirst = true;
      if (opens && prev === 0 && before?.k === Tok.Text) before.refLast = true;
    }
    i = end;
  }
}

interface InlineContext {
  /** Whether the content starts a line where block syntax would be recognised. */
  blockStart: boolean;
  /** Headings hold one line: line ends are written as character references. */
  singleLine: boolean;
}

/** Writes inline content (the children of a paragraph or heading). */
function inlineToMarkdown(nodes: DocNode[], state: WriterState, ctx: InlineContext): string {
  // A hard break at the end of a block has no markdown form; it is kept as a line end.
  let end = nodes.length;
  while (end > 0 && nodes[end - 1].type === 'hardBreak') end--;
  let content = nodes;
  if (end < nodes.length || (ctx.singleLine && nodes.some((n) => n.type === 'hardBreak'))) {
    content = nodes.map((n, i) =>
      n.type === 'hardBreak' && (i >= end || ctx.singleLine) ? { type: 'text', text: '\n', marks: n.marks } : n,
    );
  }
  const tokens = inlineRunTokens(writtenInlines(content), EMPHASIS_ORDER, state);
  fixFlanking(tokens);
  let out = '';
  const escape: EscapeContext = {
    atContentStart: false,
    atContentEnd: false,
    lineStart: true,
    blockStart: ctx.blockStart,
    singleLine: ctx.singleLine,
    prevOut: undefined,
    nextOut: undefined,
  };
  for (let i = 0; i < tokens.length; i++) {
    const token = tokens[i];
    const piece = token.k === Tok.Text ? escapeTextAt(tokens, i, escape) : token.s;
    out += piece;
    if (piece.length > 0) {
      escape.prevOut = piece[piece.length - 1];
      escape.lineStart = escape.prevOut === '\n';
    }
  }
  return out;
}

function escapeTextAt(tokens: InlineToken[], i: number, escape: EscapeContext): string {
  const isLast = i === tokens.length - 1;
  escape.atContentStart = i === 0;
  escape.atContentEnd = isLast;
  escape.nextOut = isLast ? undefined : tokens[i + 1].s[0];
  return escapeText(tokens[i], escape);
}

interface EscapeContext {
  atContentStart: boolean;
  atContentEnd: boolean;
  lineStart: boolean;
  blockStart: boolean;
  singleLine: boolean;
  prevOut: string | undefined;
  nextOut: string | undefined;
}

function escapeText(token: InlineToken, ctx: EscapeContext): string {
  const s = token.s;
  const plain =
    !token.refFirst &&
    !token.refLast &&
    !TEXT_SPECIAL.test(s) &&
    !(ctx.lineStart && LINE_START_SPECIAL.test(s)) &&
    !(ctx.atContentEnd && WHITESPACE.test(s[s.length - 1])) &&
    !(ctx.prevOut === ']' && s[0] === '(') &&
    !(ctx.singleLine && s.endsWith('#'));
  if (plain) return s;
  let out = '';
  let lineStart = ctx.lineStart;
  // A backslash is escaped when what follows it in the output would make it an escape or a hard break.
  let backslashPending = false;
  const n = s.length;
  for (let i = 0; i < n; i++) {
    let ch = s[i];
    const code = s.charCodeAt(i);
    if (code >= 0xd800 && code <= 0xdbff && i + 1 < n) ch = s.slice(i, i + 2);
    const width = ch.length;
    const isFirst = i === 0;
    const isLast = i + width === n;
    const atLineStart = lineStart;
    lineStart = false;
    let piece: string;
    if ((isFirst && token.refFirst) || (isLast && token.refLast)) {
      piece = charRef(ch);
    } else if (ch === '\\' && !isLast) {
      if (backslashPending) out += '\\\\';
      backslashPending = true;
      continue;
    } else if (ch === '\n') {
      // A line end that would leave an empty line, or that a heading cannot hold, stays a character.
      const endsContent = isLast && ctx.atContentEnd;
      if (ctx.singleLine || endsContent || atLineStart || s[i + 1] === '\n') {
        piece = '&#10;';
      } else {
        piece = '\n';
        lineStart = true;
      }
    } else if (ch === '\r') {
      piece = '&#13;';
    } else if (ch === ' ' || ch === '\t') {
      const atEnd = (isLast && ctx.atContentEnd) || s[i + 1] === '\n';
      piece = atLineStart || atEnd ? charRef(ch) : ch;
    } else if (atLineStart && ctx.blockStart && ch >= '0' && ch <= '9' && orderedStartLength(s, i) > 0) {
      // "1." or "1)" followed by a blank would start a numbered list: escape the delimiter.
      const length = orderedStartLength(s, i);
      piece = s.slice(i, i + length - 1) + '\\' + s[i + length - 1];
      i += length - 1;
    } else {
      piece = escapeChar(s, i, ch, atLineStart && ctx.blockStart, isFirst, isLast, ctx);
    }
    if (backslashPending) {
      out += ASCII_PUNCTUATION.test(piece[0]) || piece[0] === '\n' ? '\\\\' : '\\';
      backslashPending = false;
    }
    out += piece;
    i += width - 1;
  }
  return out;
}

/** Length of a list-number start ("12." or "3)") at `i` that a blank or the text end follows, or 0. */
function orderedStartLength(s: string, i: number): number {
  const match = ORDERED_START.exec(s.slice(i, i + 11));
  if (match === null) return 0;
  const after = s[i + match[0].length];
  return after === undefined || WHITESPACE.test(after) ? match[0].length : 0;
}

function escapeChar(
  s: string,
  i: number,
  ch: string,
  blockStart: boolean,
  isFirst: boolean,
  isLast: boolean,
  ctx: EscapeContext,
): string {
  switch (ch) {
    case '*':
    case '`':
    case '~':
    case '[':
    case ']':
      return '\\' + ch;
    case '_': {
      const before = isFirst ? undefined : s[i - 1];
      const after = isLast ? undefined : s[i + 1];
      return before !== undefined && after !== undefined && ALNUM.test(before) && ALNUM.test(after) ? ch : '\\' + ch;
    }
    case '\\':
      return '\\\\';
    case '<':
      return isLast || /[A-Za-z/!?]/.test(s[i + 1]) ? '\\<' : ch;
    case '&':
      return ENTITY_LIKE.test(s.slice(i)) ? '\\&' : ch;
    case '!':
      return isLast && ctx.nextOut === '[' ? '\\!' : ch;
    case '(':
      return isFirst && ctx.prevOut === ']' ? '\\(' : ch;
    case '#':
      if (blockStart || (ctx.singleLine && isLast && ctx.atContentEnd)) return '\\#';
      return ch;
    case '-':
    case '+':
    case '>':
    case '=':
    case '|':
      return blockStart ? '\\' + ch : ch;
    case ':':
      // Also breaks "http://" so that a typed address stays plain text.
      return (blockStart && s[i + 1] === '-') ||
        (s.startsWith('//', i + 1) && /https?$/i.test(s.slice(Math.max(0, i - 5), i)))
        ? '\\:'
        : ch;
    case '.':
      return i >= 3 && s.slice(i - 3, i).toLowerCase() === 'www' ? '\\.' : ch;
    default:
      return ch;
  }
}

// ---------------------------------------------------------------------------

interface BlockOutput {
  text: string;
  /** Whether a line of text comes right before `text` (for blocks written apart, then indented). */
  afterText?: boolean;
}

const BARE_MARKER_LINE = /^ *(?:-|\d+\.) *$/;

/** Whether the last line written holds text that a following line could continue or underline. */
function endsWithTextLine(out: BlockOutput): boolean {
  if (out.text.length === 0) return out.afterText === true;
  if (!out.text.endsWith('\n')) return false;
  const line = lastLine(out.text);
  return line.length > 0 && !BARE_MARKER_LINE.test(line);
}

/** The last complete line of `text`, without its line end. */
function lastLine(text: string): string {
  return text.slice(text.lastIndexOf('\n', text.length - 2) + 1, -1);
}

function isEmptyParagraph(node: DocNode): boolean {
  return node.type === 'paragraph' && (node.content ?? []).length === 0;
}

function indentLines(text: string, indent: string): string {
  if (indent.length === 0) return text;
  return text.replace(/^(?=[^\n])/gm, indent);
}

function firstLineIsEmpty(list: DocNode): boolean {
  const item = list.content?.find((child) => child.type === 'listItem');
  const first = item?.content?.[0];
  return first === undefined || isEmptyParagraph(first);
}

/** Writes blocks one after another; `listIndent` is where the markers of lists at this level go. */
function blocksToMarkdown(
  blocks: DocNode[],
  depth: number,
  listIndent: string,
  state: WriterState,
  out: BlockOutput,
): void {
  for (const block of blocks) blockToMarkdown(block, depth, listIndent, state, out);
}

function blockToMarkdown(
  block: DocNode,
  depth: number,
  listIndent: string,
  state: WriterState,
  out: BlockOutput,
): void {
  const children = block.content ?? [];
  switch (block.type) {
    case 'heading': {
      const level = Math.min(6, Math.max(1, Number(block.attrs?.level ?? 1) || 1));
      out.text +=
        '#'.repeat(level) + ' ' + inlineToMarkdown(children, state, { blockStart: false, singleLine: true }) + '\n';
      return;
    }
    case 'paragraph':
      out.text += inlineToMarkdown(children, state, { blockStart: true, singleLine: false }) + '\n';
      return;
    case 'bulletList':
    case 'orderedList':
      listToMarkdown(block, depth, listIndent, state, out);
      return;
    case 'blockquote': {
      if (endsWithTextLine(out)) out.text += '\n';
      const inner: BlockOutput = { text: '' };
      blocksToMarkdown(children, 0, '', state, inner);
      const quoted = inner.text
        .replace(/\n$/, '')
        .replace(/^/gm, (_, offset: number) => (inner.text[offset] === '\n' ? '>' : '> '));
      out.text += quoted + '\n\n';
      return;
    }
    case 'codeBlock':
      out.text += codeBlockToMarkdown(block);
      return;
    case 'horizontalRule':
      if (endsWithTextLine(out)) out.text += '\n';
      out.text += '---\n';
      return;
    case VERBATIM_BLOCK:
      if (endsWithTextLine(out)) out.text += '\n';
      out.text += String(block.attrs?.source ?? '') + '\n\n';
      return;
    default:
      return;
  }
}

function codeBlockToMarkdown(block: DocNode): string {
  const text = (block.content ?? []).map((child) => child.text ?? '').join('');
  const info = typeof block.attrs?.language === 'string' ? block.attrs.language : '';
  const fenceChar = info.includes('`') ? '~' : '`';
  let longest = 0;
  for (const run of text.match(fenceChar === '`' ? /`{3,}/g : /~{3,}/g) ?? []) longest = Math.max(longest, run.length);
  const fence = fenceChar.repeat(Math.max(3, longest + 1));
  const escapedInfo = info
    .replace(/\\(?=[!-/:-@[-`{-~])/g, '\\\\')
    .replace(/&(?=#[0-9]{1,7};|#[xX][0-9a-fA-F]{1,6};|[A-Za-z][A-Za-z0-9]{0,31};)/g, '\\&');
  return fence + escapedInfo + '\n' + (text.length > 0 ? text + '\n' : '') + fence + '\n';
}

function listToMarkdown(list: DocNode, depth: number, listIndent: string, state: WriterState, out: BlockOutput): void {
  if (firstLineIsEmpty(list) && endsWithTextLine(out)) out.text += '\n';
  let counter = 1;
  for (const item of list.content ?? []) {
    if (item.type !== 'listItem') continue;
    const marker = list.type === 'orderedList' ? counter++ + '. ' : '- ';
    const childWidth = Math.max(4 * (depth + 1), listIndent.length + marker.length);
    const childIndent = ' '.repeat(childWidth);
    const contentIndent = ' '.repeat(listIndent.length + marker.length);
    out.text += listIndent + marker;
    const blocks = item.content ?? [];
    if (blocks.length === 0) out.text += '\n';
    blocks.forEach((child, index) => {
      if (index === 0 || child.type === 'bulletList' || child.type === 'orderedList') {
        blockToMarkdown(child, depth + 1, childIndent, state, out);
        return;
      }
      const previous = blocks[index - 1];
      if (isEmptyParagraph(child) && BARE_MARKER_LINE.test(lastLine(out.text))) {
        // A second empty line would end the item; the empty paragraph is not kept anyway.
        return;
      }
      if (child.type === 'paragraph' && previous.type === 'paragraph' && !isEmptyParagraph(previous)) {
        // A paragraph right after the item's text continues it from column 0.
        blockToMarkdown(child, depth + 1, childIndent, state, out);
        return;
      }
      // Other blocks are written on their own and indented to stay inside the item.
      const inner: BlockOutput = { text: '', afterText: endsWithTextLine(out) };
      blockToMarkdown(child, 0, '', state, inner);
      out.text += indentLines(inner.text, contentIndent);
    });
  }
  out.text += '\n';
}

/** Turns an editor document into guide markdown. Never fails; a root that is not `doc` gives "". */
export function documentToMarkdown(doc: DocNode): string {
  if (doc === null || typeof doc !== 'object' || doc.type !== 'doc') return '';
  const state: WriterState = { links: [] };
  const out: BlockOutput = { text: '' };
  blocksToMarkdown(doc.content ?? [], 0, '', state, out);
  let text = out.text + '\n';
  for (const link of state.links) text += '\n[' + link.id + ']: ' + destinationToMarkdown(link.url);
  return text;
}

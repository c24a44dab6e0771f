// Guide writer, inline part: the content of a paragraph or heading as
// markdown. Marks become emphasis markers, code spans and links (symbol links
// and web links as reference links); the text between is escaped by escaping.ts.
import type { DocMark, DocNode } from './document';
import {
  classifyChar,
  EMPHASIS_ORDER,
  emphasisRunAt,
  SYMBOL_TARGET_PREFIX,
  SYMBOL_TARGET_SEPARATOR,
  VERBATIM_INLINE,
  writtenInlines,
} from './document';
import { escapeText, type EscapeContext } from './escaping';

export interface LinkEntry {
  id: string;
  url: string;
}

/** What the inline writer collects for the end of the file: the reference links. */
export interface WriterState {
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

function marksOf(node: DocNode): DocMark[] {
  return node.marks ?? [];
}

function hasMark(node: DocNode, name: string): boolean {
  return marksOf(node).some((mark) => mark.type === name);
}

function findMark(node: DocNode, name: string): DocMark | undefined {
  return marksOf(node).find((mark) => mark.type === name);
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

/** Whether a text token is one character, so a reference to its first character is also one to its last. */
function isOneChar(token: InlineToken): boolean {
  return token.s.length === 1 || (token.s.length === 2 && token.s.codePointAt(0)! > 0xffff);
}

// The markdown parser classifies UTF-16 code units, so a character beyond the BMP counts as a letter.
/** The first character as written: a character reference starts with "&". */
function writtenFirstChar(token: InlineToken | undefined): string | undefined {
  if (token === undefined || token.s.length === 0) return undefined;
  if (token.k === Tok.Text && (token.refFirst || (token.refLast && isOneChar(token)))) return '&';
  return token.s[0];
}

/** The last character as written: a character reference ends with ";". */
function writtenLastChar(token: InlineToken | undefined): string | undefined {
  if (token === undefined || token.s.length === 0) return undefined;
  if (token.k === Tok.Text && (token.refLast || (token.refFirst && isOneChar(token)))) return ';';
  return token.s[token.s.length - 1];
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
 * written as a character reference, which reads as punctuation. A reference
 * can change how the run beyond that letter opens or closes, so that run is
 * looked at again; each text token takes at most two references, so the work
 * stays linear.
 */
function fixFlanking(tokens: InlineToken[]): void {
  separateStarRuns(tokens);
  // Marker runs as [start, end) token indexes, and which run touches each text token.
  const runs: [number, number][] = [];
  const runEndingAt = new Map<number, number>();
  const runStartingAt = new Map<number, number>();
  for (let i = 0; i < tokens.length;) {
    if (!isMarker(tokens[i])) {
      i++;
      continue;
    }
    let end = i + 1;
    while (isMarker(tokens[end]) && tokens[end].s[0] === tokens[i].s[0]) end++;
    runEndingAt.set(end, runs.length);
    runStartingAt.set(i, runs.length);
    runs.push([i, end]);
    i = end;
  }
  // A reference added to a text token sends the runs on both its sides back to be looked at again.
  const pending = runs.map((_, run) => runs.length - 1 - run);
  const waiting = new Uint8Array(runs.length).fill(1);
  const referenced = (index: number): void => {
    for (const run of [runEndingAt.get(index), runStartingAt.get(index + 1)]) {
      if (run === undefined || waiting[run] === 1) continue;
      waiting[run] = 1;
      pending.push(run);
    }
  };
  while (pending.length > 0) {
    const run = pending.pop()!;
    waiting[run] = 0;
    referenceLettersBesideRun(tokens, runs[run][0], runs[run][1], referenced);
  }
}

/** The references that the marker run tokens[start, end) needs beside it; `referenced` hears of each one added. */
function referenceLettersBesideRun(
  tokens: InlineToken[],
  start: number,
  end: number,
  referenced: (index: number) => void,
): void {
  const reference = (index: number, side: 'refFirst' | 'refLast'): void => {
    if (tokens[index][side] === true) return;
    tokens[index][side] = true;
    referenced(index);
  };
  let opens = false;
  let closes = false;
  for (let k = start; k < end; k++) {
    if (tokens[k].k === Tok.Open) opens = true;
    else closes = true;
  }
  const before = tokens[start - 1];
  const after = tokens[end];
  let prev = classifyChar(writtenLastChar(before));
  let next = classifyChar(writtenFirstChar(after));
  if (opens && next === 1 && after?.k === Tok.Text) {
    reference(end, 'refFirst');
    next = 2;
  }
  if (closes && prev === 1 && before?.k === Tok.Text) {
    reference(start - 1, 'refLast');
    prev = 2;
  }
  // An opening run before punctuation needs punctuation or a blank behind it; a closing run likewise ahead.
  if (opens && next === 2 && prev === 0 && before?.k === Tok.Text) reference(start - 1, 'refLast');
  if (closes && prev === 2 && next === 0 && after?.k === Tok.Text) reference(end, 'refFirst');
  // An underscore run between letters neither opens nor closes.
  if (tokens[start].s[0] === '_') {
    if (closes && next === 0 && after?.k === Tok.Text) reference(end, 'refFirst');
    if (opens && prev === 0 && before?.k === Tok.Text) reference(start - 1, 'refLast');
  }
}

export interface InlineContext {
  /** Whether the content starts a line where block syntax would be recognised. */
  blockStart: boolean;
  /** Headings hold one line: line ends are written as character references. */
  singleLine: boolean;
}

/**
 * The content with the hard breaks that have no markdown form written as line
 * ends: those at the end of a block, and every one in a block of one line.
 */
export function unwritableBreaksAsLineEnds(nodes: DocNode[], singleLine: boolean): DocNode[] {
  let end = nodes.length;
  while (end > 0 && nodes[end - 1].type === 'hardBreak') end--;
  if (end === nodes.length && !(singleLine && nodes.some((n) => n.type === 'hardBreak'))) return nodes;
  return nodes.map((n, i) =>
    n.type === 'hardBreak' && (i >= end || singleLine) ? { type: 'text', text: '\n', marks: n.marks } : n,
  );
}

/** Writes inline content (the children of a paragraph or heading). */
export function inlineToMarkdown(nodes: DocNode[], state: WriterState, ctx: InlineContext): string {
  const content = unwritableBreaksAsLineEnds(nodes, ctx.singleLine);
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

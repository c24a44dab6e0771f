// Guide writer, escaping: writes a piece of text so that CommonMark reads it
// back as that text and nothing more (no emphasis, link, list, heading or
// entity), and writes link destinations so they read back exactly.
import { WHITESPACE } from './document';

const ASCII_PUNCTUATION = /[!-/:-@[-`{-~]/;
const ALNUM = /[\p{L}\p{N}]/u;
/** Characters whose presence sends a text through the slow escaping path. */
const TEXT_SPECIAL = /[\\*_`~[\]<&!\n\r\t]|[wW]{3}\.|:\/\//;
const LINE_START_SPECIAL = /^[\s#\-+>=:|\d]/;
const ENTITY_LIKE = /^&(?:#[0-9]{1,7};|#[xX][0-9a-fA-F]{1,6};|[A-Za-z][A-Za-z0-9]{0,31};)/;
const ORDERED_START = /^\d{1,9}[.)]/;

function charRef(ch: string): string {
  return '&#' + ch.codePointAt(0) + ';';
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

/** Text still to escape; the first or last character may have to be written as a character reference. */
export interface EscapedText {
  s: string;
  refFirst?: boolean;
  refLast?: boolean;
}

/** Where the text stands in the output, for the escapes that depend on it. */
export interface EscapeContext {
  atContentStart: boolean;
  atContentEnd: boolean;
  lineStart: boolean;
  blockStart: boolean;
  singleLine: boolean;
  prevOut: string | undefined;
  nextOut: string | undefined;
}

/** Writes `token`'s text escaped for its place in the output. */
export function escapeText(token: EscapedText, ctx: EscapeContext): string {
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

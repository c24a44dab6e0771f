// Positions between the back end and the code editor. The back end counts
// rows from 0 and columns in UTF-8 bytes of the line; the editor counts lines
// and columns from 1, columns in UTF-16 code units. Converting needs the
// line's text, so a `LineIndex` holds the file's lines as the back end split
// them (at "\n"), and converts exactly in both directions.
import type { CodeRange } from '../backend/messages';
import type { Highlight } from '../stores/currentFileStore';

/** A range in editor positions, lines and columns counted from 1. */
export interface EditorRange {
  startLineNumber: number;
  startColumn: number;
  endLineNumber: number;
  endColumn: number;
}

// eslint-disable-next-line no-control-regex -- the ASCII range starts at NUL
const asciiOnly = /^[\x00-\x7f]*$/;

/** UTF-8 length of the code point starting at `text[i]`, and how many code units it takes. */
function codePointAt(text: string, i: number): { bytes: number; units: number } {
  const unit = text.charCodeAt(i);
  if (unit < 0x80) return { bytes: 1, units: 1 };
  if (unit < 0x800) return { bytes: 2, units: 1 };
  if (unit >= 0xd800 && unit <= 0xdbff && i + 1 < text.length) {
    const next = text.charCodeAt(i + 1);
    if (next >= 0xdc00 && next <= 0xdfff) return { bytes: 4, units: 2 };
  }
  // Other BMP characters, and lone surrogates (written as U+FFFD, 3 bytes).
  return { bytes: 3, units: 1 };
}

/** The UTF-16 offset in `line` of byte offset `byte`; past the end gives the line's length, inside a character its start. */
export function byteToUtf16(line: string, byte: number): number {
  if (byte <= 0) return 0;
  if (asciiOnly.test(line)) return Math.min(byte, line.length);
  let bytes = 0;
  let i = 0;
  while (i < line.length) {
    const { bytes: size, units } = codePointAt(line, i);
    if (bytes + size > byte) return i;
    bytes += size;
    i += units;
  }
  return line.length;
}

/** The byte offset in `line` of UTF-16 offset `unit`; inside a surrogate pair gives the pair's start, past the end the line's length in bytes. */
export function utf16ToByte(line: string, unit: number): number {
  if (unit <= 0) return 0;
  let bytes = 0;
  let i = 0;
  while (i < line.length) {
    const { bytes: size, units } = codePointAt(line, i);
    if (i + units > unit) return bytes;
    bytes += size;
    i += units;
  }
  return bytes;
}

export class LineIndex {
  private readonly lines: string[];
  /** A leading byte-order mark is part of the back end's first row but not of the editor's first line. */
  private readonly bom: boolean;

  constructor(content: string) {
    this.lines = content.split('\n');
    this.bom = content.startsWith('\ufeff');
  }

  private line(row: number): string {
    return this.lines[row] ?? '';
  }

  /** Editor column (from 1) of a back-end byte column on `row` (from 0). */
  editorColumn(row: number, byteColumn: number): number {
    const unit = byteToUtf16(this.line(row), byteColumn);
    return (row === 0 && this.bom ? Math.max(0, unit - 1) : unit) + 1;
  }

  /** Back-end byte column of an editor column (from 1) on `row` (from 0). */
  byteColumn(row: number, editorColumn: number): number {
    const unit = editorColumn - 1 + (row === 0 && this.bom ? 1 : 0);
    return utf16ToByte(this.line(row), unit);
  }

  /** A back-end range as an editor range. */
  editorRange(range: CodeRange): EditorRange {
    return {
      startLineNumber: range.start_row + 1,
      startColumn: this.editorColumn(range.start_row, range.start_col),
      endLineNumber: range.end_row + 1,
      endColumn: this.editorColumn(range.end_row, range.end_col),
    };
  }

  /**
   * The editor range of a highlight. A highlight counts from 1 in the back
   * end's units (its row and byte column plus one), so it converts like the
   * range it was made from.
   */
  highlightRange(highlight: Highlight): EditorRange {
    return this.editorRange({
      start_row: highlight.start.line - 1,
      start_col: highlight.start.column - 1,
      end_row: highlight.end.line - 1,
      end_col: highlight.end.column - 1,
    });
  }
}

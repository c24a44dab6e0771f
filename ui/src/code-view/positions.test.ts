// Byte columns of the back end against the editor's UTF-16 columns, on lines
// with characters of every UTF-8 length before and inside a symbol.
import { describe, expect, it } from 'vitest';
import { byteToUtf16, LineIndex, utf16ToByte } from './positions';

describe('column conversion', () => {
  // line, symbol text, byte start and end of the symbol, UTF-16 start and end
  it.each([
    ['ascii', 'let greet = 1;', 'greet', 4, 9, 4, 9],
    ['2-byte before', 'é; let greet = 1;', 'greet', 8, 13, 7, 12],
    ['3-byte before', '文 greet', 'greet', 4, 9, 2, 7],
    ['4-byte before', '"😀" + greet', 'greet', 9, 14, 7, 12],
    ['2-byte inside', 'let café = 1;', 'café', 4, 9, 4, 8],
    ['3-byte inside', 'const 文档 = 2', '文档', 6, 12, 6, 8],
    ['4-byte inside', 'x("a😀b")', 'a😀b', 3, 9, 3, 7],
  ])('%s', (_, line, symbol, byteStart, byteEnd, unitStart, unitEnd) => {
    expect(line.slice(unitStart, unitEnd)).toBe(symbol);
    expect([byteToUtf16(line, byteStart), byteToUtf16(line, byteEnd)]).toEqual([unitStart, unitEnd]);
    expect([utf16ToByte(line, unitStart), utf16ToByte(line, unitEnd)]).toEqual([byteStart, byteEnd]);
  });

  it('clamps positions past the end of the line and never splits a character', () => {
    expect(byteToUtf16('ab', 9)).toBe(2);
    expect(byteToUtf16('é文', 40)).toBe(2);
    expect(utf16ToByte('é文', 40)).toBe(5);
    // A byte inside "文" (bytes 0..2) maps to its start; a unit inside a surrogate pair to the pair's start.
    expect(byteToUtf16('文x', 2)).toBe(0);
    expect(utf16ToByte('😀x', 1)).toBe(0);
    expect(byteToUtf16('', 3)).toBe(0);
  });
});

describe('LineIndex', () => {
  const index = new LineIndex('const a = 1;\n// é文😀 then\nlet 名前 = a;\r\n');

  it('turns back-end ranges into editor ranges on the right line', () => {
    expect(index.editorRange({ start_row: 0, start_col: 6, end_row: 0, end_col: 7 })).toEqual({
      startLineNumber: 1,
      startColumn: 7,
      endLineNumber: 1,
      endColumn: 8,
    });
    // "名前" starts at byte 4 and ends at byte 10 of the third line.
    expect(index.editorRange({ start_row: 2, start_col: 4, end_row: 2, end_col: 10 })).toEqual({
      startLineNumber: 3,
      startColumn: 5,
      endLineNumber: 3,
      endColumn: 7,
    });
  });

  it('turns editor positions back into byte columns', () => {
    // "then" on line 2: after "// " (3), "é" (2), "文" (3), "😀" (4) and a blank: byte 13, UTF-16 unit 8.
    expect(index.byteColumn(1, 9)).toBe(13);
    expect(index.editorColumn(1, 13)).toBe(9);
    expect(index.byteColumn(7, 3)).toBe(0);
  });

  it('computes the highlight range from back-end units plus one', () => {
    // The highlight of "名前" as symbol navigation stores it: row and byte column plus one.
    const highlight = { start: { line: 3, column: 5 }, end: { line: 3, column: 11 } };
    expect(index.highlightRange(highlight)).toEqual({
      startLineNumber: 3,
      startColumn: 5,
      endLineNumber: 3,
      endColumn: 7,
    });
  });

  it('accounts for a byte-order mark that the editor does not show', () => {
    const withBom = new LineIndex('\ufeffé x');
    // The back end sees the mark's 3 bytes, then "é" (2) and a blank: "x" starts at byte 6.
    expect(withBom.editorColumn(0, 6)).toBe(3);
    expect(withBom.byteColumn(0, 3)).toBe(6);
  });
});

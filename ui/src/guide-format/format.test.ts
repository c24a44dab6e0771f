// Tables of guide-format cases: the worked example, the documented edge
// cases, and the escaping, destination, block-form and verbatim fixes, each
// checked in both directions.
import { describe, expect, it } from 'vitest';
import type { DocMark, DocNode } from './document';
import {
  documentToMarkdown,
  GuideReadError,
  markdownToDocument,
  MAX_EMPHASIS_WORK,
  MAX_NESTING,
  readGuide,
  TOO_DEEP_MESSAGE,
  TOO_MANY_MARKERS_MESSAGE,
  UNSTABLE_MESSAGE,
} from './format';

const LINK_ATTRS = { target: '_blank', rel: 'noopener noreferrer nofollow', class: null };
const link = (href: string | null): DocMark => ({ type: 'link', attrs: { href, ...LINK_ATTRS } });
const mark = (type: string): DocMark => ({ type });
const text = (value: string, ...marks: DocMark[]): DocNode =>
  marks.length > 0 ? { type: 'text', text: value, marks } : { type: 'text', text: value };
const para = (...content: DocNode[]): DocNode => ({ type: 'paragraph', content });
const item = (...content: DocNode[]): DocNode => ({ type: 'listItem', content });
const bullets = (...items: DocNode[]): DocNode => ({ type: 'bulletList', content: items });
const numbers = (...items: DocNode[]): DocNode => ({ type: 'orderedList', attrs: { start: 1 }, content: items });
const doc = (...content: DocNode[]): DocNode => ({ type: 'doc', content });
const symbol = (name: string, path: string, id: string, version = '0.1'): DocNode => ({
  type: 'symbolLink',
  attrs: { name, path, id, version },
});

const greet = symbol('greet', 'src/greet.js', 'root:function_declaration:greet:identifier:greet');
const workedExample = doc(
  { type: 'heading', attrs: { level: 2 }, content: [text('Greeting')] },
  para(
    text('Call '),
    greet,
    text(' with a name; see '),
    text('the notes', link('docs/notes.md'), mark('bold')),
    text('.'),
  ),
  bullets(item(para(text('one'))), item(para(text('two')), numbers(item(para(text('a'))), item(para(text('b')))))),
);
const workedExampleText = [
  '## Greeting',
  'Call [greet](0) with a name; see **[the notes](1)**.',
  '- one',
  '- two',
  '    1. a',
  '    2. b',
  '',
  '',
  '',
  '',
  '[0]: quorvels||0.1||src/greet.js||root:function_declaration:greet:identifier:greet',
  '[1]: docs/notes.md',
].join('\n');

describe('worked example', () => {
  it('is written byte for byte', () => {
    expect(documentToMarkdown(workedExample)).toBe(workedExampleText);
  });
  it('reads back into the same document', () => {
    expect(markdownToDocument(workedExampleText)).toEqual(workedExample);
  });
});

describe('writing', () => {
  it.each<[string, DocNode, string]>([
    ['an empty document', doc(), '\n'],
    ['one empty paragraph', doc(para()), '\n\n'],
    ['two paragraphs', doc(para(text('a')), para(text('b'))), 'a\nb\n\n'],
    ['two paragraphs around an empty one', doc(para(text('a')), para(), para(text('b'))), 'a\n\nb\n\n'],
    ['bold, italic and strike', doc(para(text('w', mark('bold'), mark('italic'), mark('strike')))), '~~***w***~~\n\n'],
    ['a bold link', doc(para(text('docs', link('guide.md'), mark('bold')))), '**[docs](0)**\n\n\n[0]: guide.md'],
    ['a level-6 heading', doc({ type: 'heading', attrs: { level: 6 }, content: [text('Deep')] }), '###### Deep\n\n'],
    ['a missing heading level', doc({ type: 'heading', content: [text('H')] }), '# H\n\n'],
    ['two bullet lists', doc(bullets(item(para(text('a')))), bullets(item(para(text('b'))))), '- a\n\n- b\n\n\n'],
    [
      'one symbol linked twice',
      doc(para(greet, text(' '), greet)),
      '[greet](0) [greet](1)\n\n\n[0]: quorvels||0.1||src/greet.js||root:function_declaration:greet:identifier:greet\n[1]: quorvels||0.1||src/greet.js||root:function_declaration:greet:identifier:greet',
    ],
    ['a symbol link without name', doc(para(symbol('', 'a.js', 'x'))), '[](0)\n\n\n[0]: quorvels||0.1||a.js||x'],
    ['a root that is not a doc', { type: 'paragraph', content: [] }, ''],
    [
      'neighbours sharing a mark under one marker',
      doc(para(text('a ', mark('italic')), text('b', mark('bold'), mark('italic')))),
      '*a **b***\n\n',
    ],
    ['blanks moved outside a marked run', doc(para(text('x'), text(' a ', mark('bold')), text('y'))), 'x **a** y\n\n'],
    ['a marker beside a letter and punctuation', doc(para(text('x'), text('(y)', mark('bold')))), '&#120;**(y)**\n\n'],
    ['code with other marks inside the backticks', doc(para(text('c', mark('bold'), mark('code')))), '**`c`**\n\n'],
    ['code holding backticks and edge blanks', doc(para(text('` a', mark('code')))), '`` ` a ``\n\n'],
    [
      'a block quote',
      doc({ type: 'blockquote', content: [para(text('q')), bullets(item(para(text('l'))))] }),
      '> q\n> - l\n>\n\n\n',
    ],
    [
      'a code block with its language',
      doc({ type: 'codeBlock', attrs: { language: 'ts' }, content: [text('let a = 1;\n```')] }),
      '````ts\nlet a = 1;\n```\n````\n\n',
    ],
    ['a horizontal rule after text', doc(para(text('a')), { type: 'horizontalRule' }), 'a\n\n---\n\n'],
    ['a hard break', doc(para(text('a'), { type: 'hardBreak' }, text('b'))), 'a\\\nb\n\n'],
    [
      'a heading after an item inside the item',
      doc(bullets(item(para(text('a')), { type: 'heading', attrs: { level: 2 }, content: [text('h')] }))),
      '- a\n  ## h\n\n\n',
    ],
  ])('%s', (_, input, expected) => {
    expect(documentToMarkdown(input)).toBe(expected);
  });
});

describe('reading', () => {
  it.each<[string, string, DocNode]>([
    ['the empty text', '', doc()],
    ['"a", LF, "b" as one paragraph', 'a\nb\n\n', doc(para(text('a\nb')))],
    ['an empty line as a paragraph break', 'a\n\nb\n\n', doc(para(text('a')), para(text('b')))],
    ['a numbered list from 3', '3. a\n', doc(numbers(item(para(text('a')))))],
    [
      'a bullet list then a numbered list',
      '- a\n\n1. b\n',
      doc(bullets(item(para(text('a')))), numbers(item(para(text('b'))))),
    ],
    [
      'underscore emphasis and single tildes',
      '_x_ __y__ ~z~',
      doc(para(text('x', mark('italic')), text(' '), text('y', mark('bold')), text(' '), text('z', mark('strike')))),
    ],
    ['a task item', '- [x] done\n', doc(bullets(item(para(text('done')))))],
    [
      'a link resolved through a normalised label',
      '[see](intro)\n\n[Intro]: notes.md',
      doc(para(text('see', link('notes.md')))),
    ],
    [
      'a link whose destination is not the normalised label',
      '[see](Intro)\n\n[Intro]: notes.md',
      doc(para(text('see', link('Intro')))),
    ],
    ['an unresolved link to its own destination', '[t](http://x.org/a)', doc(para(text('t', link('http://x.org/a'))))],
    ['an angle-bracket autolink', '<http://x.org>', doc(para(text('http://x.org', link('http://x.org'))))],
    ['a bare address as the text it is', 'see www.x.org or a@b.org', doc(para(text('see www.x.org or a@b.org')))],
    [
      'a symbol target whose identifier holds the separator',
      '[s](0)\n\n[0]: quorvels||1||p||i||more',
      doc(para(symbol('s', 'p', 'i||more', '1'))),
    ],
    ['a symbol target with missing pieces', '[s](0)\n\n[0]: quorvels||1', doc(para(symbol('s', '', '', '1')))],
    [
      'a code span inside emphasis',
      '**a `b`**',
      doc(para(text('a ', mark('bold')), text('b', mark('bold'), mark('code')))),
    ],
    [
      'markup inside a link text',
      '[a *b*](0)\n\n[0]: u',
      doc(para(text('a ', link('u')), text('b', link('u'), mark('italic')))),
    ],
    [
      'an item starting with a heading',
      '- # h\n',
      doc(bullets(item(para(), { type: 'heading', attrs: { level: 1 }, content: [text('h')] }))),
    ],
  ])('%s', (_, input, expected) => {
    expect(markdownToDocument(input)).toEqual(expected);
  });
});

describe('text that holds markdown syntax reads back unchanged', () => {
  const texts = [
    '*a* _b_ **c** `d` ~e~ [f](g) ![h](i)',
    '# not a heading',
    '- not a list',
    '+ not a list',
    '12. not a list',
    '3) nor this',
    '> not a quote',
    '=== and ---',
    '| a | b |\n|---|---|',
    '    four blanks',
    '\tleading tab',
    'trailing blanks  ',
    'ends with a backslash\\',
    'C:\\path\\to',
    '<div>html</div> and <b>',
    'snake_case_name',
    '&amp; &#65; &copy;',
    'line\n  indented\nnext',
    'a\n\nb',
    '\nstarts and ends with line ends\n',
    'www.example.com and http://x.org',
    'bang![not an image]',
    'carriage\rreturn',
  ];
  it.each(texts)('%j', (value) => {
    const input = doc(para(text(value)));
    expect(markdownToDocument(documentToMarkdown(input))).toEqual(input);
  });
  it('escapes only what needs it', () => {
    expect(documentToMarkdown(doc(para(text('snake_case 2 + 2 = 4; a-b'))))).toBe('snake_case 2 + 2 = 4; a-b\n\n');
    expect(documentToMarkdown(doc(para(text('*x* # y'))))).toBe('\\*x\\* # y\n\n');
    expect(documentToMarkdown(doc(para(text('# y\n- z'))))).toBe('\\# y\n\\- z\n\n');
  });
  it('keeps a symbol name and a link text that hold syntax', () => {
    const input = doc(para(symbol('a]*b`', 'p q', 'i'), text(' '), text('[x] *y*', link('u'))));
    expect(markdownToDocument(documentToMarkdown(input))).toEqual(input);
  });
});

describe('a letter between two marker runs', () => {
  // A letter written as a character reference reads as punctuation, which
  // changes how the marker run on its other side opens or closes.
  it.each<[string, DocNode[]]>([
    [
      'closing runs around a referenced letter',
      [text('a', link('u'), mark('italic'), mark('strike')), text('a', mark('strike')), text('w')],
    ],
    [
      'an opening run before a letter that a later run references',
      [text('x'), text('b', mark('italic')), text('(y', mark('italic'), mark('strike'))],
    ],
  ])('%s reads back unchanged', (_, content) => {
    const input = doc(para(...content));
    expect(markdownToDocument(documentToMarkdown(input))).toEqual(input);
  });
});

describe('neighbouring paragraphs', () => {
  // They read back as one paragraph; a second save must write that paragraph as the first save wrote the two.
  it.each<[string, DocNode[]]>([
    ['the second starting with a line end', [para(text('a')), para(text('\nb'))]],
    ['the first ending with a line end', [para(text('a\n')), para(text('b'))]],
    ['the first ending with a hard break', [para(text('a'), { type: 'hardBreak' }), para(text('\nb'))]],
  ])('%s are written as the paragraph they read back as', (_, blocks) => {
    for (const input of [doc(...blocks), doc(bullets(item(...blocks))), doc({ type: 'blockquote', content: blocks })]) {
      const written = documentToMarkdown(input);
      expect(documentToMarkdown(markdownToDocument(written))).toBe(written);
    }
  });
});

describe('link destinations', () => {
  const hrefs = [
    'plain/path.md',
    'with blank',
    'line\nend',
    '<angle>',
    'open(paren',
    'a(b)c',
    'back\\*slash',
    '&amp;',
    '',
  ];
  it.each(hrefs)('%j reads back exactly', (href) => {
    const input = doc(para(text('t', link(href))));
    expect(markdownToDocument(documentToMarkdown(input))).toEqual(input);
  });
  it('writes plain targets as they are and others in a readable form', () => {
    const written = documentToMarkdown(
      doc(para(text('a', link('a(b)c')), text('b', link('x y')), text('c', link(null)))),
    );
    expect(written.split('\n').slice(-3)).toEqual(['[0]: a(b)c', '[1]: <x y>', '[2]: <>']);
  });
  it('reads a null href back as the empty one', () => {
    expect(markdownToDocument(documentToMarkdown(doc(para(text('t', link(null))))))).toEqual(
      doc(para(text('t', link('')))),
    );
  });
  it('keeps symbol fields with blanks, line ends and the separator', () => {
    for (const id of ['id\nx', 'root:switch_case:||:identifier:state']) {
      const input = doc(para(symbol('n', 'dir with blank/a>b.ts', id, '0.1')));
      expect(markdownToDocument(documentToMarkdown(input))).toEqual(input);
    }
  });
});

describe('blocks the editor has and verbatim content', () => {
  const editorBlocks: [string, DocNode][] = [
    ['a block quote', doc({ type: 'blockquote', content: [para(text('q')), bullets(item(para(text('l'))))] })],
    ['a code block', doc({ type: 'codeBlock', attrs: { language: 'js title' }, content: [text('a\n\n  b\n')] })],
    ['an empty code block', doc({ type: 'codeBlock', attrs: { language: null }, content: [] })],
    ['a horizontal rule', doc(para(text('a')), { type: 'horizontalRule' }, para(text('b')))],
    ['a hard break', doc(para(text('a'), { type: 'hardBreak' }, text('b')))],
    [
      'a code block in a list item',
      doc(
        bullets(
          item(
            para(text('a')),
            { type: 'codeBlock', attrs: { language: null }, content: [text('x')] },
            para(text('b')),
          ),
        ),
      ),
    ],
  ];
  it.each(editorBlocks)('%s reads back as the same nodes', (_, input) => {
    expect(markdownToDocument(documentToMarkdown(input))).toEqual(input);
  });

  const handWritten: [string, string][] = [
    ['a table', '| a | b |\n| - | - |\n| 1 | 2 |'],
    ['an HTML block', '<details>\n<summary>s</summary>\n</details>'],
    ['a footnote definition', '[^1]: the note'],
  ];
  it.each(handWritten)('%s is kept verbatim', (_, source) => {
    const read = markdownToDocument(source + '\n\ntext\n');
    expect(read.content![0]).toEqual({ type: 'verbatimBlock', attrs: { source } });
    expect(documentToMarkdown(read)).toContain(source + '\n');
    expect(markdownToDocument(documentToMarkdown(read))).toEqual(read);
  });

  it('keeps images, inline HTML, footnote calls and reference links verbatim with their definitions', () => {
    const source = 'an ![img](a.png) <kbd>K</kbd> note[^1] and [ref][Site]\n\n[^1]: n\n\n[Site]: https://s.org\n';
    const read = markdownToDocument(source);
    const verbatim = read
      .content![0].content!.filter((node) => node.type === 'verbatimInline')
      .map((node) => node.attrs!.source);
    expect(verbatim).toEqual(['![img](a.png)', '<kbd>', '</kbd>', '[^1]', '[ref][Site]']);
    const written = documentToMarkdown(read);
    expect(written).toContain('[Site]: https://s.org');
    expect(markdownToDocument(written)).toEqual(read);
  });
});

describe('readGuide', () => {
  it('gives the document of a guide that saves back faithfully', () => {
    expect(readGuide(workedExampleText)).toEqual({ ok: true, doc: workedExample });
  });
  it('accepts a hand-written guide whose paragraphs will merge', () => {
    expect(readGuide('a\n\nb\n').ok).toBe(true);
  });
  it.each([
    [
      'a relative target',
      'See [](./x.md) and [more](https://y.org).\n',
      '[](./x.md)',
      'See [](./x.md) and [more](0).\n\n\n[0]: https://y.org',
    ],
    ['no target', 'Empty [](), then *text*.\n', '[]()', 'Empty [](), then *text*.\n\n'],
    [
      'a numbered target',
      'A [](0) and [b](1).\n\n[0]: https://x.org\n[1]: https://b.org\n',
      '[](https://x.org)',
      'A [](https://x.org) and [b](0).\n\n\n[0]: https://b.org',
    ],
  ])('keeps a link without text (%s) as its source and the rest editable', (_, text, source, saved) => {
    const reading = readGuide(text);
    expect(reading.ok).toBe(true);
    if (!reading.ok) return;
    expect(JSON.stringify(reading.doc)).toContain(JSON.stringify({ type: 'verbatimInline', attrs: { source } }));
    expect(documentToMarkdown(reading.doc)).toBe(saved);
  });
  it('refuses a guide that a save would change', () => {
    // An unclosed style element swallows everything after it, the written definitions included.
    expect(readGuide('[a](b)\n\n<style>\np {}\n')).toEqual({ ok: false, message: UNSTABLE_MESSAGE });
  });
});

describe('nesting of block quotes and lists', () => {
  const indentedList = (depth: number, indent: string) =>
    Array.from({ length: depth }, (_, i) => indent.repeat(i) + '- a\n').join('');
  const depthOf = (node: DocNode): number =>
    Math.max(0, ...(node.content ?? []).map(depthOf)) +
    (node.type === 'blockquote' || node.type === 'listItem' ? 1 : 0);

  it.each<[string, string]>([
    ['100,000 nested quotes', '>'.repeat(100_000) + ' a\n'],
    ['3,000 list markers on one line', '- '.repeat(3000) + 'a\n'],
    ['numbered lists on one line', '1. '.repeat(MAX_NESTING + 1) + 'a\n'],
    ['quotes and lists taking turns', '> - '.repeat(MAX_NESTING / 2) + '>\ta\n'],
    ['a list nested by indentation', indentedList(MAX_NESTING + 1, '    ')],
    ['a list nested by two-column indentation', indentedList(2 * MAX_NESTING + 1, '  ')],
    ['a deep quote after a paragraph', 'Intro\n\n' + '> '.repeat(MAX_NESTING + 1) + 'a\r\nend\n'],
  ])('refuses %s before parsing it', (_, text) => {
    expect(readGuide(text)).toEqual({ ok: false, message: TOO_DEEP_MESSAGE });
    expect(() => markdownToDocument(text)).toThrow(GuideReadError);
  });

  it.each<[string, string]>([
    ['quotes as the writer writes them', '> '.repeat(MAX_NESTING) + 'a\n'],
    ['a list nested by indentation', indentedList(MAX_NESTING, '    ')],
  ])('reads %s at the deepest nesting allowed', (_, text) => {
    const reading = readGuide(text);
    expect(reading.ok).toBe(true);
    if (reading.ok) expect(depthOf(reading.doc)).toBe(MAX_NESTING);
  });
});

describe('emphasis markers left open', () => {
  // The parser compares each closing marker with every one still open: n open then n closing cost n² / 2.
  const side = Math.ceil(Math.sqrt(2 * MAX_EMPHASIS_WORK)) + 2;
  it.each<[string, string]>([
    ['200,000 nested emphasis runs', '*a **a '.repeat(100_000) + 'b' + ' a** a*'.repeat(100_000) + '\n'],
    ['stars opened and underscores closing', '*a '.repeat(side) + 'b' + ' a_'.repeat(side) + '\n'],
    ['runs opened on many lines of one paragraph', '*a\n'.repeat(side) + 'b' + ' a*'.repeat(side) + '\n'],
  ])('refuses %s before parsing it', (_, text) => {
    expect(readGuide(text)).toEqual({ ok: false, message: TOO_MANY_MARKERS_MESSAGE });
  });

  it.each<[string, string]>([
    ['many closed runs', '*a* **b** ~~c~~ '.repeat(1000) + '\n'],
    ['many runs that nothing closes', '*a **a '.repeat(2000) + '\n'],
    ['open runs in paragraphs apart', ('*a '.repeat(side / 2) + 'b' + ' a_'.repeat(side / 2) + '\n\n').repeat(2)],
    ['escaped markers', '\\*a '.repeat(side) + 'b' + ' a\\*'.repeat(side) + '\n'],
  ])('reads %s', (_, text) => {
    expect(readGuide(text).ok).toBe(true);
  });
});

// Property checks of the guide format over random documents of everything the
// editor can make: writing then reading gives the document up to the
// documented merges, and a second save writes the same text as the first.
import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import type { DocMark, DocNode } from './document';
import { LINK_READ_ATTRS } from './document';
import { documentToMarkdown, markdownToDocument } from './format';
import { savedForm } from './savedForm';

const SYNTAX = Array.from('ab Z09*_`~[]()<>!#-+=:|\\&;.@/\n\t é😀\u00a0');
const WORDS = [
  'www.x.org',
  'http://a.b/c',
  '&amp;',
  '&#10;',
  '1. ',
  '- ',
  '> ',
  '# ',
  '    ',
  '***',
  '[0]',
  '](0)',
  'quorvels||',
];

const textArb = fc
  .array(
    fc.oneof({ weight: 4, arbitrary: fc.constantFrom(...SYNTAX) }, { weight: 1, arbitrary: fc.constantFrom(...WORDS) }),
    { minLength: 1, maxLength: 8 },
  )
  .map((parts) => parts.join(''));
const carriageTextArb = fc.oneof(
  { weight: 6, arbitrary: textArb },
  { weight: 1, arbitrary: textArb.map((value) => value + '\r' + value) },
);
const hrefArb = fc.oneof(
  fc.constantFrom('', 'docs/a.md', 'https://x.org/a_(b)', 'a b', 'a\nb', '<x>', '(', 'a)', '\\*', '&amp;', '0'),
  textArb,
);
const fieldArb = fc
  .oneof(fc.constantFrom('', '0.1', 'src/a b.ts', 'root:function_declaration:f:identifier:f'), textArb)
  .filter((value) => !value.includes('|'));
const emphasisArb = fc.subarray(['bold', 'italic', 'strike']);

function marksOf(names: string[], href: string | null): DocMark[] {
  return names.map((name) =>
    name === 'link' ? { type: 'link', attrs: { href, ...LINK_READ_ATTRS } } : { type: name },
  );
}

/** Text marks the editor allows: code alone, or any mix of link, bold, italic and strike. */
const textNodeArb: fc.Arbitrary<DocNode> = fc
  .record({
    text: carriageTextArb,
    code: fc.boolean(),
    names: fc.subarray(['link', 'bold', 'italic', 'strike']),
    href: fc.option(hrefArb, { freq: 8 }),
  })
  .map(({ text, code, names, href }) => {
    const marks = code ? marksOf(['code'], null) : marksOf(names, href);
    return marks.length > 0 ? { type: 'text', text, marks } : { type: 'text', text };
  })
  .filter((node) => !node.marks?.some((mark) => String(mark.attrs?.href ?? '').startsWith('quorvels||')));

const symbolArb: fc.Arbitrary<DocNode> = fc
  .record({
    name: fc.oneof(textArb, fc.constant('')),
    path: fieldArb,
    id: fieldArb,
    version: fieldArb,
    marks: emphasisArb,
  })
  .map(({ name, path, id, version, marks }) => {
    const node: DocNode = { type: 'symbolLink', attrs: { name, path, id, version } };
    return marks.length > 0 ? { ...node, marks: marksOf(marks, null) } : node;
  });

const hardBreakArb: fc.Arbitrary<DocNode> = emphasisArb.map((marks) =>
  marks.length > 0 ? { type: 'hardBreak', marks: marksOf(marks, null) } : { type: 'hardBreak' },
);

const inlinesArb = fc.array(
  fc.oneof(
    { weight: 6, arbitrary: textNodeArb },
    { weight: 2, arbitrary: symbolArb },
    { weight: 1, arbitrary: hardBreakArb },
  ),
  { maxLength: 5 },
);

function blockArb(depth: number): fc.Arbitrary<DocNode> {
  const paragraph = inlinesArb.map((content): DocNode => ({ type: 'paragraph', content }));
  const leaves: fc.Arbitrary<DocNode>[] = [
    paragraph,
    fc
      .record({ level: fc.integer({ min: 1, max: 6 }), content: inlinesArb })
      .map(({ level, content }): DocNode => ({ type: 'heading', attrs: { level }, content })),
    fc
      .record({
        language: fc.constantFrom(null, 'js', 'c++', 'a`b', 'sh title="x"'),
        text: fc.array(fc.constantFrom(...Array.from('ab `~\n\t#>-')), { maxLength: 12 }).map((c) => c.join('')),
      })
      .map(({ language, text }): DocNode => ({
        type: 'codeBlock',
        attrs: { language },
        content: text.length > 0 ? [{ type: 'text', text }] : [],
      })),
    fc.constant<DocNode>({ type: 'horizontalRule' }),
  ];
  if (depth === 0) return fc.oneof(...leaves);
  const item = fc
    .tuple(paragraph, fc.array(blockArb(depth - 1), { maxLength: 2 }))
    .map(([first, rest]): DocNode => ({ type: 'listItem', content: [first, ...rest] }));
  const list = fc
    .record({ ordered: fc.boolean(), items: fc.array(item, { minLength: 1, maxLength: 3 }) })
    .map(({ ordered, items }): DocNode =>
      ordered ? { type: 'orderedList', attrs: { start: 1 }, content: items } : { type: 'bulletList', content: items },
    );
  const quote = fc
    .array(blockArb(depth - 1), { minLength: 1, maxLength: 2 })
    .map((content): DocNode => ({ type: 'blockquote', content }));
  return fc.oneof(
    { weight: 4, arbitrary: fc.oneof(...leaves) },
    { weight: 2, arbitrary: list },
    { weight: 1, arbitrary: quote },
  );
}

const docArb = fc.array(blockArb(2), { maxLength: 5 }).map((content): DocNode => ({ type: 'doc', content }));

describe('guide format round trips', () => {
  it('reads a written document back as its saved form', { timeout: 60_000 }, () => {
    fc.assert(
      fc.property(docArb, (doc) => {
        expect(markdownToDocument(documentToMarkdown(doc))).toEqual(savedForm(doc));
      }),
      { numRuns: 200 },
    );
  });

  it('writes the same text on the second save as on the first', { timeout: 60_000 }, () => {
    fc.assert(
      fc.property(docArb, (doc) => {
        const first = documentToMarkdown(markdownToDocument(documentToMarkdown(doc)));
        const second = documentToMarkdown(markdownToDocument(first));
        expect(second).toBe(first);
      }),
      { numRuns: 100 },
    );
  });
});

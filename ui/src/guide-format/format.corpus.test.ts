// The CommonMark spec examples as a corpus of hand-written guides: each reads,
// writes and reads back as its saved form, and whatever the editor has no node
// for comes back verbatim.
import spec from 'commonmark-spec';
import { describe, expect, it } from 'vitest';
import type { DocNode } from './document';
import { VERBATIM_BLOCK, VERBATIM_INLINE } from './document';
import { documentToMarkdown, markdownToDocument } from './format';
import { savedForm } from './savedForm';

function verbatimSources(node: DocNode, into: string[] = []): string[] {
  if (node.type === VERBATIM_BLOCK || node.type === VERBATIM_INLINE) into.push(String(node.attrs?.source));
  for (const child of node.content ?? []) verbatimSources(child, into);
  return into;
}

describe('CommonMark spec examples', () => {
  const examples = spec.tests.map((example) => ({ ...example, markdown: example.markdown.replace(/→/g, '\t') }));

  it('read, write and read back as their saved form', { timeout: 60_000 }, () => {
    const failures: number[] = [];
    let verbatimCount = 0;
    for (const example of examples) {
      const read = markdownToDocument(example.markdown);
      const written = documentToMarkdown(read);
      const again = markdownToDocument(written);
      if (JSON.stringify(again) !== JSON.stringify(savedForm(read))) failures.push(example.number);
      const sources = verbatimSources(read);
      verbatimCount += sources.length;
      expect(verbatimSources(again)).toEqual(sources);
    }
    expect(failures).toEqual([]);
    expect(verbatimCount).toBeGreaterThan(100);
  });
});

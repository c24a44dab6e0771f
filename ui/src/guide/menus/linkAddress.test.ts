// The web-link address rule: an address the reader would take for a code
// location link is refused; every address let through reads back from the
// saved text as the same web link.
import { describe, expect, it } from 'vitest';
import type { DocNode } from '../../guide-format/document';
import { documentToMarkdown } from '../../guide-format/format';
import { readGuide } from '../../guide-format/reader';
import { SYMBOL_PREFIX_REFUSED, webLinkProblem } from './linkAddress';

/** The inline nodes of a saved and read-back paragraph whose text "docs" links to `href`. */
function savedAndRead(href: string): DocNode[] {
  const doc: DocNode = {
    type: 'doc',
    content: [
      { type: 'paragraph', content: [{ type: 'text', text: 'docs', marks: [{ type: 'link', attrs: { href } }] }] },
    ],
  };
  const reading = readGuide(documentToMarkdown(doc));
  if (!reading.ok) throw new Error(reading.message);
  return reading.doc.content?.[0].content ?? [];
}

describe('webLinkProblem', () => {
  it.each(['quorvels||0.2||src/a.js||f', 'quorvels||'])(
    'refuses %j, which would read back as a symbol link',
    (href) => {
      expect(webLinkProblem(href)).toBe(SYMBOL_PREFIX_REFUSED);
      expect(savedAndRead(href)[0].type).toBe('symbolLink');
    },
  );

  it.each(['quorvels|', 'Quorvels||x', ' quorvels||x', 'https://example.com/quorvels||x', 'a||b'])(
    'lets %j through, which reads back as the same web link',
    (href) => {
      expect(webLinkProblem(href)).toBeNull();
      const [node] = savedAndRead(href);
      expect(node.type).toBe('text');
      expect(node.marks?.find((mark) => mark.type === 'link')?.attrs?.href).toBe(href);
    },
  );
});

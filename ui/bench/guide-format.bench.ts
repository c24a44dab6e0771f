// Speed of the full markdown update the guide editor runs after every change:
// documentToMarkdown over guides of about 20 KB, 200 KB and 2 MB with one
// symbol link per 200 bytes. Run with `npx vitest bench --run` in ui/.
import { bench, describe } from 'vitest';
import type { DocNode } from '../src/guide-format/document';
import { documentToMarkdown } from '../src/guide-format/format';

const LINK = {
  type: 'link',
  attrs: {
    href: 'https://example.org/docs/page.md',
    target: '_blank',
    rel: 'noopener noreferrer nofollow',
    class: null,
  },
};

/** One block of about 200 bytes of markdown, its definitions included, holding one symbol link. */
function section(index: number): DocNode[] {
  const symbol: DocNode = {
    type: 'symbolLink',
    attrs: {
      name: 'handle' + index,
      path: 'src/server/routes.ts',
      id: 'root:function_declaration:handle:identifier:handle',
      version: '0.1',
    },
  };
  const text =
    index % 5 === 0
      ? { type: 'text', text: 'notes', marks: [LINK] }
      : { type: 'text', text: 'session', marks: [{ type: 'bold' }] };
  const paragraph: DocNode = {
    type: 'paragraph',
    content: [
      { type: 'text', text: 'It goes through ' },
      symbol,
      { type: 'text', text: ' to check the ' },
      text,
      { type: 'text', text: ', then ' },
      { type: 'text', text: 'next()', marks: [{ type: 'code' }] },
      { type: 'text', text: ' (' + index + ').' },
    ],
  };
  if (index % 10 === 0)
    return [{ type: 'heading', attrs: { level: 2 }, content: [{ type: 'text', text: 'Part ' + index }] }, paragraph];
  if (index % 10 === 5) return [{ type: 'bulletList', content: [{ type: 'listItem', content: [paragraph] }] }];
  return [paragraph];
}

function guideOfSize(bytes: number): DocNode {
  const content: DocNode[] = [];
  let size = 0;
  for (let i = 0; size < bytes; i++) {
    const blocks = section(i);
    content.push(...blocks);
    size += documentToMarkdown({ type: 'doc', content: blocks }).length;
  }
  return { type: 'doc', content };
}

for (const [label, bytes] of [
  ['20 KB', 20_000],
  ['200 KB', 200_000],
  ['2 MB', 2_000_000],
] as const) {
  const guide = guideOfSize(bytes);
  const written = documentToMarkdown(guide);
  const symbols = (written.match(/quorvels\|\|/g) ?? []).length;
  describe(`documentToMarkdown, ${label} (${written.length} bytes, ${symbols} symbol links, one per ${Math.round(written.length / symbols)} bytes)`, () => {
    bench(
      label,
      () => {
        documentToMarkdown(guide);
      },
      { time: 2000 },
    );
  });
}

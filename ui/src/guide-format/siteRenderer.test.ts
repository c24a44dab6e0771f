// The site renderer against hand-made guides for each kind of link, raw HTML
// and images, and against the CommonMark spec examples for lost text.
import spec from 'commonmark-spec';
import type { Nodes } from 'mdast';
import { describe, expect, it } from 'vitest';
import { readGuide, TOO_DEEP_MESSAGE } from './format';
import { parseMarkdown } from './reader';
import type { SiteLinkTarget } from './siteRenderer';
import { renderGuideHtml } from './siteRenderer';

const FOUND = 'quorvels||0.3||src/a.js||root:function_declaration:f:identifier:f';
const MISSING = 'quorvels||0.3||src/b.js||root:function_declaration:g:identifier:g';
const UNKNOWN = 'quorvels||0.3||src/c.js||root:function_declaration:h:identifier:h';
const TARGETS: Record<string, SiteLinkTarget> = {
  [FOUND]: { href: '../code/src/a.js.html#L3C5-L9C2', title: 'f in src/a.js' },
  [MISSING]: { href: null, title: 'g in src/b.js' },
};

function rendered(text: string, targets: Record<string, SiteLinkTarget> = TARGETS) {
  const rendering = renderGuideHtml(text, targets);
  if (!rendering.ok) throw new Error(`refused: ${rendering.message}`);
  return rendering;
}

describe('renderGuideHtml', () => {
  const foundLink = '<a class="symbol-link" href="../code/src/a.js.html#L3C5-L9C2" title="f in src/a.js">f</a>';
  it.each([
    ['a found symbol', `See [f](${FOUND}).\n`, `<p>See ${foundLink}.</p>`],
    ['a numbered link, as the writer saves it', `See [f](0).\n\n[0]: ${FOUND}\n`, `<p>See ${foundLink}.</p>`],
    ['a reference-style link', `See [f][a].\n\n[a]: ${FOUND}\n`, `<p>See ${foundLink}.</p>`],
    [
      'a symbol that was not found',
      `See **[g](${MISSING})**.\n`,
      '<p>See <strong><span class="symbol-link broken" title="g in src/b.js">g</span></strong>.</p>',
    ],
    [
      'a target the caller does not know',
      `See [h](0).\n\n[0]: ${UNKNOWN}\n`,
      '<p>See <span class="symbol-link broken" title="Broken link">h</span>.</p>',
    ],
  ])('renders %s', (_name, text, html) => {
    expect(rendered(text).html).toBe(html);
  });

  it('keeps the address and the title given for a symbol link as they are', () => {
    const targets = { [FOUND]: { href: '../code/odd path.js.html#L1C1-L2C2', title: 'operator< & "f"' } };
    expect(rendered(`[f](${FOUND})\n`, targets).html).toBe(
      '<p><a class="symbol-link" href="../code/odd path.js.html#L1C1-L2C2" title="operator< &#x26; &#x22;f&#x22;">f</a></p>',
    );
  });

  it.each([
    ['notes.md', 'notes.html'],
    ['docs/Setup.MD#install', 'docs/Setup.html#install'],
    ['../other.md?plain=1#top', '../other.html?plain=1#top'],
    ['https://x/y.md', 'https://x/y.md'],
    ['/abs.md', '/abs.md'],
    ['#notes.md', '#notes.md'],
    ['notes.md.txt', 'notes.md.txt'],
    ['mailto:a@b.md', 'mailto:a@b.md'],
  ])('links %s to %s', (url, href) => {
    expect(rendered(`[n](0)\n\n[0]: ${url}\n`).html).toBe(`<p><a href="${href}">n</a></p>`);
    expect(rendered(`[n](${url})\n`).html).toBe(`<p><a href="${href}">n</a></p>`);
  });

  it('shows raw HTML as its text', () => {
    const text = 'Before <img src="x" onerror="alert(1)"> after\n\n<script>alert(1)</script>\n';
    expect(rendered(text).html).toBe(
      '<p>Before &#x3C;img src="x" onerror="alert(1)"> after</p>\n<p>&#x3C;script>alert(1)&#x3C;/script></p>',
    );
  });

  it.each(['javascript:alert(1)', 'JavaScript:alert(1)', 'vbscript:msgbox(1)', 'data:text/html,x'])(
    'drops a %s link target',
    (url) => {
      expect(rendered(`[x](0)\n\n[0]: ${url}\n`).html).toBe('<p><a>x</a></p>');
    },
  );

  it('lists the relative images once each, in document order, and keeps their addresses', () => {
    const text =
      '![a](img/a.png) ![b](https://x/b.png) ![c](img/a.png)\n\n' +
      '- ![d](<my pic.png#frag>) ![e](/abs.png) ![d](my%20pic.png) ![f][pic] ![g](data:image/png;base64,AA==) ![h](bad%zz.png)\n\n' +
      '[pic]: pics/f.svg\n';
    const { html, images } = rendered(text);
    expect(images).toEqual(['img/a.png', 'my pic.png', 'pics/f.svg', 'bad%zz.png']);
    expect(html).toContain('<img src="img/a.png" alt="a">');
    expect(html).toContain('<img src="my%20pic.png#frag" alt="d">');
    expect(html).toContain('<img src="pics/f.svg" alt="f">');
  });

  it('keeps code languages, task lists, tables and working footnote links', () => {
    const text = '```js\nlet a = 1;\n```\n\n- [x] done\n\n| a |\n| --- |\n| 1 |\n\nNote[^n].\n\n[^n]: The note.\n';
    const { html } = rendered(text);
    expect(html).toContain('<pre><code class="language-js">let a = 1;\n</code></pre>');
    expect(html).toContain('<li class="task-list-item"><input type="checkbox" checked disabled> done</li>');
    expect(html).toContain('<table>');
    const hrefs = [...html.matchAll(/href="#([^"]+)"/g)].map((match) => match[1]);
    const ids = new Set([...html.matchAll(/id="([^"]+)"/g)].map((match) => match[1]));
    expect(hrefs.length).toBe(2);
    for (const href of hrefs) expect(ids).toContain(href);
  });

  it('refuses a guide the editor refuses', () => {
    expect(renderGuideHtml('>'.repeat(100) + ' deep\n', TARGETS)).toEqual({ ok: false, message: TOO_DEEP_MESSAGE });
  });
});

/** The texts of a markdown tree's leaves: what its rendering must show. */
function leafTexts(node: Nodes, into: string[] = []): string[] {
  if ('value' in node && typeof node.value === 'string') into.push(node.value);
  if ('children' in node) for (const child of node.children) leafTexts(child, into);
  return into;
}

const lettersAndDigits = (text: string) => text.replace(/[^\p{L}\p{N}]+/gu, '');

function textOfHtml(html: string): string {
  return html
    .replace(/<[^>]*>/g, '')
    .replace(/&#(x?)([0-9a-f]+);/gi, (_ref, hex: string, digits: string) =>
      String.fromCodePoint(parseInt(digits, hex ? 16 : 10)),
    );
}

describe('CommonMark spec examples', () => {
  it('render without losing a word of their text', { timeout: 60_000 }, () => {
    const lost: { number: number; text: string }[] = [];
    let rendered = 0;
    for (const example of spec.tests) {
      const markdown = example.markdown.replace(/→/g, '\t');
      if (!readGuide(markdown).ok) continue;
      const rendering = renderGuideHtml(markdown, {});
      expect(rendering.ok).toBe(true);
      if (!rendering.ok) continue;
      rendered++;
      const shown = lettersAndDigits(textOfHtml(rendering.html));
      for (const text of leafTexts(parseMarkdown(markdown)))
        if (!shown.includes(lettersAndDigits(text))) lost.push({ number: example.number, text });
    }
    expect(lost).toEqual([]);
    expect(rendered).toBeGreaterThan(500);
  });
});

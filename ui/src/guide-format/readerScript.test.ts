// The corpus on which the bundled reader (run in JavaScriptCore by
// tests/check_test.cpp) must agree with this reader: the CommonMark spec
// examples, each also with a symbol link added, and seeded random guides.
// With QUORVEL_READER_CORPUS set, the texts and this reader's answers are
// written there for the C++ side.
/// <reference types="node" />
import spec from 'commonmark-spec';
import { writeFileSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { TOO_DEEP_MESSAGE } from './format';
import { readGuideLinks } from './readerScript';

const PIECES = [
  () => '# Heading\n',
  () => 'Plain text with *emphasis*, **strong** and `code`.\n',
  () => '- item one\n- item two\n',
  () => '1. first\n2. second\n',
  () => '> quoted\n',
  () => '```js\nlet a = 1;\n```\n',
  () => 'A [web link](https://example.org) and <https://example.com>.\n',
  () => '| a | b |\n| --- | --- |\n| 1 | 2 |\n',
  () => '- [ ] task\n',
  () => '~~struck~~ text\n',
  () => 'Line with a hard break  \nnext line\n',
  () => '[ref][1]\n\n[1]: https://example.org\n',
  () => '<div>html</div>\n',
];

function symbolLink(next: () => number): string {
  const names = ['greet', 'hello', 'a_b', 'Store', 'length'];
  const paths = ['src/a.js', 'lib/b.ts', 'c.rs', 'x/y.css', 'odd path.js'];
  const name = names[Math.floor(next() * names.length)];
  const path = paths[Math.floor(next() * paths.length)];
  const link = `[${name}](quorvels||0.2||${path}||root:function_declaration:${name}:identifier:${name})`;
  return next() < 0.3 ? `**${link}**` : link;
}

function randomGuides(count: number, seed: number): string[] {
  let state = seed;
  // A small linear congruential generator: the same guides on every run.
  const next = () => {
    state = (state * 1103515245 + 12345) % 2147483648;
    return state / 2147483648;
  };
  const guides: string[] = [];
  for (let i = 0; i < count; ++i) {
    const blocks: string[] = [];
    const size = 1 + Math.floor(next() * 8);
    for (let b = 0; b < size; ++b) {
      blocks.push(
        next() < 0.4
          ? `Text ${symbolLink(next)} and ${symbolLink(next)}.\n`
          : PIECES[Math.floor(next() * PIECES.length)](),
      );
    }
    guides.push(blocks.join('\n'));
  }
  return guides;
}

function readerCorpus(): string[] {
  const examples = spec.tests.map((example) => example.markdown.replace(/→/g, '\t'));
  const withLinks = examples.map(
    (text) => `${text}\nSee [greet](quorvels||0.2||src/greet.js||root:function_declaration:greet:identifier:greet).\n`,
  );
  return [...examples, ...withLinks, ...randomGuides(300, 11)];
}

describe('guide reader corpus', () => {
  it('holds readable guides with links and unreadable ones', { timeout: 60_000 }, () => {
    const corpus = readerCorpus();
    const answers = corpus.map((text) => readGuideLinks(text));
    expect(answers.filter((a) => a.ok && a.links.length > 0).length).toBeGreaterThan(300);
    expect(answers.filter((a) => !a.ok).length).toBeGreaterThan(0);
    const out = process.env.QUORVEL_READER_CORPUS;
    if (out) writeFileSync(out, JSON.stringify(corpus.map((text, i) => ({ text, expected: answers[i] }))));
  });
});

describe('quorvelRenderGuide', () => {
  const render = (globalThis as { quorvelRenderGuide?: (text: string, targetsJson: string) => string })
    .quorvelRenderGuide!;

  it('takes the symbol-link targets as JSON and answers the rendering as JSON', () => {
    const target = 'quorvels||0.3||a.js||id';
    const targets = JSON.stringify({ [target]: { href: '../code/a.js.html#L1C1-L1C5', title: 'x in a.js' } });
    expect(JSON.parse(render(`# Hi\n\n[x](0) ![p](p.png)\n\n[0]: ${target}\n`, targets))).toEqual({
      ok: true,
      html: '<h1>Hi</h1>\n<p><a class="symbol-link" href="../code/a.js.html#L1C1-L1C5" title="x in a.js">x</a> <img src="p.png" alt="p"></p>',
      images: ['p.png'],
    });
    expect(JSON.parse(render('>'.repeat(100) + '\n', '{}'))).toEqual({ ok: false, message: TOO_DEEP_MESSAGE });
  });
});

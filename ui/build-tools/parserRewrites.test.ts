// The parser's rewrites apply to the listed modules only, a listed text gone
// from its module stops the build, and the one-pass text merge leaves exactly
// the events the parser's own loop leaves.
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { REPLACEMENTS, rewriteReplacements, rewriteTruncations, TRUNCATIONS } from './parserRewrites';

const modules = join(__dirname, '../node_modules');

describe('rewriteTruncations', () => {
  it.each(TRUNCATIONS)('rewrites $array.length = $length in $module as installed', ({ module, array, length }) => {
    const id = join(modules, module);
    const rewritten = rewriteTruncations(readFileSync(id, 'utf8'), id);
    expect(rewritten).toContain(`${array}.splice(${length});`);
    expect(rewritten).not.toContain(`${array}.length = ${length};`);
  });

  it('leaves other modules alone, and refuses a listed module without its statement', () => {
    const code = 'context.events.length = startEventsIndex;';
    expect(rewriteTruncations(code, '/app/node_modules/other/lib/create-tokenizer.js')).toBe(code);
    expect(() =>
      rewriteTruncations('events.length = 0;', '/app/node_modules/micromark/lib/create-tokenizer.js?v=1'),
    ).toThrow('micromark/lib/create-tokenizer.js no longer holds "context.events.length = startEventsIndex;"');
  });
});

describe('rewriteReplacements', () => {
  const [textMerge] = REPLACEMENTS;

  it.each(REPLACEMENTS)('replaces its text in $module as installed', ({ module, from, to }) => {
    const id = join(modules, module);
    const rewritten = rewriteReplacements(readFileSync(id, 'utf8'), id);
    expect(rewritten).toContain(to);
    expect(rewritten).not.toContain(from);
  });

  it('covers every use of the defined labels in the parser as installed', () => {
    const usesDefined = /\bparser\.defined\b|\bdefined: \[\]/;
    const users: string[] = [];
    for (const dir of readdirSync(modules).filter((name) => name.startsWith('micromark'))) {
      for (const file of readdirSync(join(modules, dir), { recursive: true, encoding: 'utf8' })) {
        if (!file.endsWith('.js') || file.startsWith('dev/')) continue;
        const code = readFileSync(join(modules, dir, file), 'utf8');
        if (usesDefined.test(code)) users.push(`${dir}/${file}`);
      }
    }
    const listed = REPLACEMENTS.filter(({ from }) => usesDefined.test(from)).map(({ module }) => module);
    expect(users.sort()).toEqual(listed.sort());
  });

  it('leaves no handler of the tree builder that keeps its context or sets a property on it', () => {
    // `this.x = `, `= this`, or `this` handed to anything but `.call`.
    const keepsOrSets = /\bthis\.\w+\s*=[^=]|=\s*this\b(?![.\w])|(?<!\.call)\(\s*this\b(?![.\w])|,\s*this\b(?![.\w])/;
    const builders = readdirSync(modules).filter(
      (name) => name === 'mdast-util-from-markdown' || name.startsWith('mdast-util-gfm'),
    );
    for (const dir of builders) {
      for (const file of readdirSync(join(modules, dir), { recursive: true, encoding: 'utf8' })) {
        if (!file.endsWith('.js') || file.startsWith('dev/')) continue;
        const code = readFileSync(join(modules, dir, file), 'utf8').replace(/\/\*[\s\S]*?\*\/|\/\/.*$/gm, '');
        expect(code, `${dir}/${file}`).not.toMatch(keepsOrSets);
      }
    }
  });

  it('leaves other modules alone, and refuses a listed module without its text', () => {
    expect(rewriteReplacements(textMerge.from, '/app/node_modules/other/lib/initialize/text.js')).toBe(textMerge.from);
    expect(() => rewriteReplacements('', '/app/node_modules/micromark/lib/initialize/text.js')).toThrow(
      'micromark/lib/initialize/text.js no longer holds the text to replace',
    );
  });

  type Token = { type: string; id: number; end: number };
  type Event = [string, Token, null];

  // A list of events from a description: 'd' is a data token (enter and
  // exit), 'o' an event of another token.
  function events(description: string): Event[] {
    const out: Event[] = [];
    [...description].forEach((kind, id) => {
      const token = { type: kind === 'd' ? 'data' : 'other', id, end: id };
      if (kind === 'd') out.push(['enter', token, null], ['exit', token, null]);
      else out.push([id % 2 === 0 ? 'enter' : 'exit', token, null]);
    });
    return out;
  }

  function merge(loop: string, list: Event[]): [string, number, number][] {
    const run = new Function('events', `let index = -1;\nlet enter;\n${loop}\nreturn events;`) as (
      events: Event[],
    ) => Event[];
    return run(list).map(([kind, token]) => [kind, token.id, token.end]);
  }

  it('merges text events exactly as the parser does', () => {
    const cases = ['', 'd', 'o', 'dd', 'ddd', 'odo', 'oddo', 'ddoddd', 'dododdod', 'oooddddooo', 'dddo'];
    // And a fixed series of random lists, some long.
    let seed = 7;
    for (let n = 0; n < 300; n++) {
      let description = '';
      const length = n % 50 === 0 ? 2000 : n % 23;
      for (let i = 0; i < length; i++) {
        seed = (seed * 1103515245 + 12345) % 2147483648;
        description += seed % 3 === 0 ? 'o' : 'd';
      }
      cases.push(description);
    }
    for (const description of cases) {
      expect(merge(textMerge.to, events(description)), description).toEqual(merge(textMerge.from, events(description)));
    }
  });
});

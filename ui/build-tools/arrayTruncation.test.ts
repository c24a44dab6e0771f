// The parser's array truncations become splices in the listed modules only,
// and a listed statement gone from its module stops the build.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { rewriteTruncations, TRUNCATIONS } from './arrayTruncation';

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

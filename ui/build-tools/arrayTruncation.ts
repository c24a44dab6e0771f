// Build step for the markdown parser (micromark) under JavaScriptCore, the
// engine of the app's window and of `quorvel check`. JavaScriptCore takes
// time in proportion to the whole array when `array.length = n` shortens it,
// while `array.splice(n)` costs only what it removes. The parser shortens its
// event list that way each time it backtracks, once or more per bracket,
// emphasis mark or link, so a guide's reading time grew with the square of
// its length. This rewrites those statements to `splice` as the page and the
// reader script are bundled. A statement not found where it is listed fails
// the build: a new version of the parser must be looked at again.
import type { Plugin } from 'vite';

export interface Truncation {
  /** The end of the module's path, below node_modules. */
  module: string;
  /** The array shortened by assigning its length. */
  array: string;
  /** The new length. */
  length: string;
}

export const TRUNCATIONS: Truncation[] = [
  { module: 'micromark/lib/create-tokenizer.js', array: 'context.events', length: 'startEventsIndex' },
  { module: 'micromark-util-edit-map/index.js', array: 'events', length: 'this.map[index][0]' },
  { module: 'micromark-extension-gfm-table/lib/edit-map.js', array: 'events', length: 'this.map[index][0]' },
];

/** `code` with each listed truncation turned into a splice; throws when one is missing. */
export function rewriteTruncations(code: string, id: string, truncations: Truncation[] = TRUNCATIONS): string {
  const path = id.split('?')[0].replaceAll('\\', '/');
  let out = code;
  for (const { module, array, length } of truncations) {
    if (!path.endsWith(`/node_modules/${module}`)) continue;
    const statement = `${array}.length = ${length};`;
    if (!out.includes(statement)) throw new Error(`${module} no longer holds "${statement}"`);
    out = out.replaceAll(statement, `${array}.splice(${length});`);
  }
  return out;
}

export function arrayTruncation(): Plugin {
  return {
    name: 'quorvel-array-truncation',
    enforce: 'pre',
    transform(code, id) {
      const rewritten = rewriteTruncations(code, id);
      return rewritten === code ? null : { code: rewritten, map: null };
    },
  };
}

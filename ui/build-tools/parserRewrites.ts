// Build step for the markdown parser (micromark): some of its steps cost time
// in proportion to the whole document each time, so a long paragraph, or many
// references to many definitions, took time with the square of their number.
// They are rewritten as the page and the reader script are bundled. A
// rewritten text not found where it is listed fails the build: a new version
// of the parser must be looked at again.
//
// - Array truncations. JavaScriptCore, the engine of the app's window and of
//   `quorvel check`, takes time in proportion to the whole array when
//   `array.length = n` shortens it, while `array.splice(n)` costs only what it
//   removes. The parser shortens its event list that way each time it
//   backtracks, once or more per bracket, emphasis mark or link.
// - The merge of neighbouring text events in a paragraph. It removed each run
//   of merged events with its own `splice` from the middle of the list, moving
//   everything after it; the rewrite compacts the list in one pass.
// - The labels defined so far. The parser kept them in an array and searched
//   it at the end of every link label; they are kept in a set instead.
// - The tree builder's context. It copied its context object for every event
//   it handed to a handler, and collecting those copies was much of the
//   reading time; one copy is made per document instead. No handler keeps its
//   `this` or sets a property on it (`sliceSerialize`, set anew for each
//   event, is the only one that differs).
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

export interface Replacement {
  /** The end of the module's path, below node_modules. */
  module: string;
  /** The text replaced, exactly as the module holds it. */
  from: string;
  to: string;
}

// The loop of `resolveAllText` in micromark/lib/initialize/text.js, and the
// same merge in one pass: a run of `data` events keeps its first token, whose
// end becomes the run's end; every other event keeps its order.
const TEXT_MERGE_LOOP = `    while (++index <= events.length) {
      if (enter === undefined) {
        if (events[index] && events[index][1].type === "data") {
          enter = index;
          index++;
        }
      } else if (!events[index] || events[index][1].type !== "data") {
        // Don’t do anything if there is one data token.
        if (index !== enter + 2) {
          events[enter][1].end = events[index - 1][1].end;
          events.splice(enter + 2, index - enter - 2);
          index = enter + 2;
        }
        enter = undefined;
      }
    }`;

// Events are written back at `write`, never ahead of `index`, so the event
// before `index` is still the one read there.
const TEXT_MERGE_ONE_PASS = `    let write = 0;
    let kept;
    while (++index <= events.length) {
      const event = events[index];
      if (enter === undefined) {
        if (event && event[1].type === "data") {
          enter = index;
          kept = write;
          events[write++] = event;
          events[write++] = events[++index];
        } else if (event) {
          events[write++] = event;
        }
      } else if (!event || event[1].type !== "data") {
        if (index !== enter + 2) events[kept][1].end = events[index - 1][1].end;
        enter = undefined;
        if (event) events[write++] = event;
      }
    }
    events.splice(write);`;

// The loop of `compile` in mdast-util-from-markdown/lib/index.js, and the
// same with one context for all events.
const COMPILE_LOOP = `    while (++index < events.length) {
      const handler = config[events[index][0]];
      if (events[index][0] === 'enter' && config.beforeEnter.length > 0) {
        callListeners(config.beforeEnter, {
          ...context,
          sliceSerialize: events[index][2].sliceSerialize
        }, events[index][1]);
      }
      if (own.call(handler, events[index][1].type)) {
        // Note: spread first, V8 has optimizations for object shape cloning.
        handler[events[index][1].type].call({
          ...context,
          sliceSerialize: events[index][2].sliceSerialize
        }, events[index][1]);
      }
      if (events[index][0] === 'exit' && config.afterExit.length > 0) {
        callListeners(config.afterExit, {
          ...context,
          sliceSerialize: events[index][2].sliceSerialize
        }, events[index][1]);
      }
    }`;

const COMPILE_LOOP_ONE_CONTEXT = `    const shared = { ...context, sliceSerialize: undefined };
    while (++index < events.length) {
      const handler = config[events[index][0]];
      shared.sliceSerialize = events[index][2].sliceSerialize;
      if (events[index][0] === 'enter' && config.beforeEnter.length > 0) {
        callListeners(config.beforeEnter, shared, events[index][1]);
      }
      if (own.call(handler, events[index][1].type)) {
        handler[events[index][1].type].call(shared, events[index][1]);
      }
      if (events[index][0] === 'exit' && config.afterExit.length > 0) {
        callListeners(config.afterExit, shared, events[index][1]);
      }
    }`;

export const REPLACEMENTS: Replacement[] = [
  { module: 'micromark/lib/initialize/text.js', from: TEXT_MERGE_LOOP, to: TEXT_MERGE_ONE_PASS },
  { module: 'micromark/lib/parse.js', from: 'defined: [],', to: 'defined: new Set(),' },
  {
    module: 'micromark-core-commonmark/lib/definition.js',
    from: 'self.parser.defined.push(identifier);',
    to: 'self.parser.defined.add(identifier);',
  },
  {
    module: 'micromark-core-commonmark/lib/label-end.js',
    from: 'self.parser.defined.includes(',
    to: 'self.parser.defined.has(',
  },
  { module: 'mdast-util-from-markdown/lib/index.js', from: COMPILE_LOOP, to: COMPILE_LOOP_ONE_CONTEXT },
];

function moduleOf(id: string): string {
  return id.split('?')[0].replaceAll('\\', '/');
}

/** `code` with each listed truncation turned into a splice; throws when one is missing. */
export function rewriteTruncations(code: string, id: string, truncations: Truncation[] = TRUNCATIONS): string {
  const path = moduleOf(id);
  let out = code;
  for (const { module, array, length } of truncations) {
    if (!path.endsWith(`/node_modules/${module}`)) continue;
    const statement = `${array}.length = ${length};`;
    if (!out.includes(statement)) throw new Error(`${module} no longer holds "${statement}"`);
    out = out.replaceAll(statement, `${array}.splice(${length});`);
  }
  return out;
}

/** `code` with every occurrence of each listed text replaced; throws when a listed text is missing. */
export function rewriteReplacements(code: string, id: string, replacements: Replacement[] = REPLACEMENTS): string {
  const path = moduleOf(id);
  let out = code;
  for (const { module, from, to } of replacements) {
    if (!path.endsWith(`/node_modules/${module}`)) continue;
    if (!out.includes(from)) throw new Error(`${module} no longer holds the text to replace`);
    out = out.replaceAll(from, to);
  }
  return out;
}

export function parserRewrites(): Plugin {
  return {
    name: 'quorvel-parser-rewrites',
    enforce: 'pre',
    transform(code, id) {
      const rewritten = rewriteReplacements(rewriteTruncations(code, id), id);
      return rewritten === code ? null : { code: rewritten, map: null };
    },
  };
}

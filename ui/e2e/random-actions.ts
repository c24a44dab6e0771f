// Seeded random user actions for the guide page (random-actions.e2e.ts): a
// small PRNG (mulberry32) and a generator of plain action records. Choices
// that depend on the page (which tree row, which mark) are drawn as numbers
// and taken modulo what the page shows, so a seed gives the same run again.

/** mulberry32: a 32-bit seeded generator of numbers in [0, 1). */
export function mulberry32(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

export class Random {
  private readonly next: () => number;
  constructor(seed: number) {
    this.next = mulberry32(seed);
  }
  /** A number in [0, 1). */
  fraction(): number {
    return this.next();
  }
  /** An integer in [0, count). */
  int(count: number): number {
    return Math.floor(this.next() * count);
  }
  pick<T>(items: readonly T[]): T {
    return items[this.int(items.length)];
  }
  chance(probability: number): boolean {
    return this.next() < probability;
  }
}

export type FormatHow =
  | { via: 'keys'; key: 'b' | 'i' }
  | { via: 'menu'; label: 'Bold' | 'Italic' | 'Strike' | 'Code' | 'Bullet list' }
  | { via: 'blockKind'; item: number };

export type Selection = { via: 'drag'; start: number; length: number } | { via: 'shift'; count: number };

export type Action =
  | { kind: 'type'; at: { x: number; y: number }; arrows: string[]; text: string }
  | { kind: 'search'; open: 'keys' | 'field'; text: string; finish: 'Escape' | 'Enter'; downs: number }
  | { kind: 'format'; selection: Selection; how: FormatHow }
  | { kind: 'linkMode' }
  | { kind: 'pick'; mark: number }
  | { kind: 'codeClick'; at: { x: number; y: number } }
  | { kind: 'tree'; row: number }
  | { kind: 'symbolLink'; link: number }
  | { kind: 'save'; via: 'keys' | 'button' }
  | { kind: 'docs'; discard: boolean }
  | { kind: 'undo' }
  | { kind: 'redo' };

/** Characters typed into the editor: letters, markdown punctuation, non-ASCII and newlines. */
const EDITOR_CHARACTERS = [
  ...'abcdefghijklmnopqrstuvwxyz',
  ...'ABCXYZ0123456789',
  ' ',
  ' ',
  ' ',
  ...'-\\()[]*_`#>~!|.,:;\'"<{}+=/?&%$@^',
  ...'é文ßü—',
  '😀',
  '\n',
  '\n',
];
/** Characters typed into the quick search: parts of the fixture's paths and punctuation. */
const SEARCH_CHARACTERS = [...'srcgetlibpoiand.jsrtmd', '/', '-', '\\', '(', '[', '*', ' ', 'é', '文'];

const MOVES = ['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'Home', 'End'];

/** What a run leaves out while a known fault is being fixed elsewhere. */
export interface Avoid {
  /** No "-" in the quick search. */
  searchDash?: boolean;
  /** The quick search opens from its field, never Ctrl+K. */
  ctrlK?: boolean;
}

function text(random: Random, characters: readonly string[], longest: number): string {
  let out = '';
  const length = 1 + random.int(longest);
  for (let i = 0; i < length; i++) out += random.pick(characters);
  return out;
}

const point = (random: Random) => ({ x: random.fraction(), y: random.fraction() });

const WEIGHTS: [Action['kind'], number][] = [
  ['type', 8],
  ['search', 4],
  ['format', 5],
  ['linkMode', 2],
  ['pick', 3],
  ['codeClick', 2],
  ['tree', 4],
  ['symbolLink', 3],
  ['save', 3],
  ['docs', 2],
  ['undo', 3],
  ['redo', 2],
];
const TOTAL_WEIGHT = WEIGHTS.reduce((sum, [, weight]) => sum + weight, 0);

export function nextAction(random: Random, avoid: Avoid = {}): Action {
  let draw = random.int(TOTAL_WEIGHT);
  let kind: Action['kind'] = 'type';
  for (const [name, weight] of WEIGHTS) {
    if (draw < weight) {
      kind = name;
      break;
    }
    draw -= weight;
  }
  switch (kind) {
    case 'type': {
      const arrows = Array.from({ length: random.int(4) }, () => random.pick(MOVES));
      return { kind, at: point(random), arrows, text: text(random, EDITOR_CHARACTERS, 12) };
    }
    case 'search': {
      const open = random.chance(0.7) && !avoid.ctrlK ? 'keys' : 'field';
      const characters = avoid.searchDash ? SEARCH_CHARACTERS.filter((c) => c !== '-') : SEARCH_CHARACTERS;
      const finish = random.chance(0.5) ? 'Escape' : 'Enter';
      return { kind, open, text: text(random, characters, 8), finish, downs: random.int(3) };
    }
    case 'format': {
      const selection: Selection = random.chance(0.6)
        ? { via: 'drag', start: random.fraction(), length: 1 + random.int(15) }
        : { via: 'shift', count: 1 + random.int(8) };
      const style = random.int(3);
      const how: FormatHow =
        style === 0
          ? { via: 'keys', key: random.pick(['b', 'i'] as const) }
          : style === 1
            ? { via: 'menu', label: random.pick(['Bold', 'Italic', 'Strike', 'Code', 'Bullet list'] as const) }
            : { via: 'blockKind', item: random.int(7) };
      return { kind, selection, how };
    }
    case 'pick':
      return { kind, mark: random.int(1000) };
    case 'codeClick':
      return { kind, at: point(random) };
    case 'tree':
      return { kind, row: random.int(1000) };
    case 'symbolLink':
      return { kind, link: random.int(1000) };
    case 'save':
      return { kind, via: random.chance(0.7) ? 'keys' : 'button' };
    case 'docs':
      return { kind, discard: random.chance(0.5) };
    default:
      return { kind } as Action;
  }
}

/** One line naming the action, for the failure report. */
export function describeAction(action: Action): string {
  const { kind, ...rest } = action;
  return Object.keys(rest).length === 0 ? kind : `${kind} ${JSON.stringify(rest)}`;
}

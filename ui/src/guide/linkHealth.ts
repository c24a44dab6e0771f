// Link health: whether the symbol links of an open guide still find their
// symbols. Each distinct target (path, id, version) is looked up once, in the
// background, only a few at a time and not while the user types; link boxes
// watch their target's state, and clicks and relinks record what they learn.
import { afterNextPaint } from '../frame/afterNextPaint';

export interface SymbolTarget {
  path: string;
  id: string;
  version: string;
}

/** "unknown" until a lookup has answered (and when it could not tell). */
export type LinkState = 'unknown' | 'found' | 'missing';

/** Resolves true when the target's symbol is found, false when it is not; rejects when it cannot tell. */
export type TargetLookup = (target: SymbolTarget) => Promise<boolean>;

export interface LinkHealthOptions {
  /** Lookups under way at once. */
  concurrency?: number;
  /** Runs the first lookups of a batch later; by default once the next frame has been drawn. */
  schedule?: (run: () => void) => void;
}

/**
 * The back end answers code queries on two threads: more lookups in flight
 * would only wait there, ahead of the user's own clicks and picks.
 */
export const CHECK_CONCURRENCY = 2;

/** How long after a keystroke no new lookup starts: the lookups' parsing would compete with the typing. */
export const TYPING_PAUSE_MS = 1000;

type Listener = (state: LinkState) => void;

interface Entry {
  target: SymbolTarget;
  state: LinkState;
  listeners: Set<Listener>;
  queued: boolean;
  running: boolean;
  /** Counts recorded answers, so that a lookup started before one does not overwrite it. */
  records: number;
}

export function targetKey(target: SymbolTarget): string {
  return JSON.stringify([target.path, target.id, target.version]);
}

export class LinkHealth {
  private readonly entries = new Map<string, Entry>();
  private readonly queue: Entry[] = [];
  private running = 0;
  private pumpScheduled = false;
  private pausedUntil = 0;
  private resumeTimer: ReturnType<typeof setTimeout> | null = null;
  private readonly concurrency: number;
  private readonly schedule: (run: () => void) => void;

  constructor(
    private readonly lookup: TargetLookup,
    options: LinkHealthOptions = {},
  ) {
    this.concurrency = Math.max(1, options.concurrency ?? CHECK_CONCURRENCY);
    this.schedule = options.schedule ?? afterNextPaint;
  }

  state(target: SymbolTarget): LinkState {
    return this.entries.get(targetKey(target))?.state ?? 'unknown';
  }

  /**
   * Calls `listener` with the target's state now and after every change, until
   * the returned function is called. A target not looked up yet is queued.
   */
  watch(target: SymbolTarget, listener: Listener): () => void {
    const entry = this.entry(target);
    entry.listeners.add(listener);
    listener(entry.state);
    if (entry.state === 'unknown') this.enqueue(entry);
    return () => {
      entry.listeners.delete(listener);
    };
  }

  /** Records what a click or a relink learned about `target`. */
  record(target: SymbolTarget, found: boolean): void {
    const entry = this.entry(target);
    entry.records++;
    this.set(entry, found ? 'found' : 'missing');
  }

  /** Looks up every watched target again; each keeps its state until its answer arrives. */
  recheck(): void {
    for (const entry of this.entries.values()) if (entry.listeners.size > 0) this.enqueue(entry);
  }

  /** Starts no new lookup for `ms` milliseconds; lookups under way finish. */
  pauseFor(ms: number): void {
    this.pausedUntil = Math.max(this.pausedUntil, Date.now() + ms);
  }

  private entry(target: SymbolTarget): Entry {
    const key = targetKey(target);
    let entry = this.entries.get(key);
    if (entry === undefined) {
      entry = {
        target: { ...target },
        state: 'unknown',
        listeners: new Set(),
        queued: false,
        running: false,
        records: 0,
      };
      this.entries.set(key, entry);
    }
    return entry;
  }

  private set(entry: Entry, state: LinkState): void {
    if (entry.state === state) return;
    entry.state = state;
    for (const listener of [...entry.listeners]) listener(state);
  }

  private enqueue(entry: Entry): void {
    if (entry.queued || entry.running) return;
    entry.queued = true;
    this.queue.push(entry);
    if (this.pumpScheduled) return;
    this.pumpScheduled = true;
    this.schedule(() => {
      this.pumpScheduled = false;
      this.pump();
    });
  }

  private pump(): void {
    const wait = this.pausedUntil - Date.now();
    if (wait > 0) {
      this.resumeTimer ??= setTimeout(() => {
        this.resumeTimer = null;
        this.pump();
      }, wait);
      return;
    }
    while (this.running < this.concurrency && this.queue.length > 0) {
      const entry = this.queue.shift()!;
      entry.queued = false;
      // A link removed (or a page left) before its turn is not looked up.
      if (entry.listeners.size === 0) continue;
      this.start(entry);
    }
  }

  private start(entry: Entry): void {
    this.running++;
    entry.running = true;
    const records = entry.records;
    Promise.resolve(entry.target)
      .then(this.lookup)
      .then(
        (found) => {
          if (entry.records === records) this.set(entry, found ? 'found' : 'missing');
        },
        () => {},
      )
      .finally(() => {
        this.running--;
        entry.running = false;
        this.pump();
      });
  }
}

// LinkHealth's bookkeeping: one lookup per distinct target, never more than
// the bound at once and none before the scheduled start, states handed to
// every watcher, recorded answers beating older lookups, failures and
// removed links, rechecks, and pauses while the user types.
import { describe, expect, it, vi } from 'vitest';
import type { LinkState, SymbolTarget } from './linkHealth';
import { LinkHealth } from './linkHealth';

const target = (path: string, id = 'root:f', version = '0.2'): SymbolTarget => ({ path, id, version });

/** A lookup whose answers the test gives, one pending call at a time. */
function controlledLookup() {
  const calls: { target: SymbolTarget; answer: (found: boolean) => void; fail: () => void }[] = [];
  const lookup = (asked: SymbolTarget) =>
    new Promise<boolean>((resolve, reject) =>
      calls.push({ target: asked, answer: resolve, fail: () => reject(new Error('channel')) }),
    );
  return { calls, lookup };
}

function manualSchedule() {
  const runs: (() => void)[] = [];
  return { runs, schedule: (run: () => void) => runs.push(run), start: () => runs.splice(0).forEach((run) => run()) };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

function watcher(health: LinkHealth, asked: SymbolTarget) {
  const seen: LinkState[] = [];
  const stop = health.watch(asked, (state) => seen.push(state));
  return { seen, stop };
}

describe('LinkHealth', () => {
  it('looks each distinct target up once, starting when scheduled and at most two at a time', async () => {
    const { calls, lookup } = controlledLookup();
    const { schedule, start, runs } = manualSchedule();
    const health = new LinkHealth(lookup, { schedule });
    const a1 = watcher(health, target('a.js'));
    const a2 = watcher(health, target('a.js'));
    const b = watcher(health, target('b.js'));
    const c = watcher(health, target('a.js', 'root:g'));
    const d = watcher(health, target('a.js', 'root:f', '0.1'));
    expect(runs).toHaveLength(1);
    await settle();
    expect(calls).toHaveLength(0);

    start();
    await settle();
    expect(calls.map((call) => call.target)).toEqual([target('a.js'), target('b.js')]);
    calls[0].answer(false);
    await settle();
    expect(calls).toHaveLength(3);
    calls[1].answer(true);
    calls[2].answer(true);
    await settle();
    calls[3].answer(false);
    await settle();
    expect(calls).toHaveLength(4);

    expect([a1.seen, a2.seen, b.seen, c.seen, d.seen]).toEqual([
      ['unknown', 'missing'],
      ['unknown', 'missing'],
      ['unknown', 'found'],
      ['unknown', 'found'],
      ['unknown', 'missing'],
    ]);
    // A later watcher of a known target gets its state at once and causes no lookup.
    expect(watcher(health, target('a.js')).seen).toEqual(['missing']);
    await settle();
    expect(calls).toHaveLength(4);
    expect(runs).toHaveLength(0);
  });

  it('keeps what a click recorded over the answer of a lookup started before it', async () => {
    const { calls, lookup } = controlledLookup();
    const health = new LinkHealth(lookup, { schedule: (run) => run() });
    const link = watcher(health, target('a.js'));
    await settle();
    health.record(target('a.js'), true);
    calls[0].answer(false);
    await settle();
    expect(link.seen).toEqual(['unknown', 'found']);
    expect(health.state(target('a.js'))).toBe('found');
  });

  it('leaves a target unknown when its lookup fails, and skips targets no longer shown', async () => {
    const { calls, lookup } = controlledLookup();
    const { schedule, start } = manualSchedule();
    const health = new LinkHealth(lookup, { schedule, concurrency: 1 });
    const failing = watcher(health, target('a.js'));
    const removed = watcher(health, target('gone.js'));
    const kept = watcher(health, target('c.js'));
    removed.stop();
    start();
    await settle();
    calls[0].fail();
    await settle();
    expect(calls.map((call) => call.target.path)).toEqual(['a.js', 'c.js']);
    expect(failing.seen).toEqual(['unknown']);
    calls[1].answer(true);
    await settle();
    expect(kept.seen).toEqual(['unknown', 'found']);
  });

  it('rechecks the watched targets, each keeping its state until its answer arrives', async () => {
    const { calls, lookup } = controlledLookup();
    const health = new LinkHealth(lookup, { schedule: (run) => run() });
    const link = watcher(health, target('a.js'));
    const dropped = watcher(health, target('b.js'));
    await settle();
    calls[0].answer(true);
    calls[1].answer(true);
    await settle();
    dropped.stop();

    health.recheck();
    health.recheck();
    await settle();
    expect(calls.map((call) => call.target.path)).toEqual(['a.js', 'b.js', 'a.js']);
    expect(health.state(target('a.js'))).toBe('found');
    calls[2].answer(false);
    await settle();
    expect(link.seen).toEqual(['unknown', 'found', 'missing']);
  });

  it('starts no lookup while paused, a pause lasting from the latest keystroke', async () => {
    vi.useFakeTimers();
    try {
      const { calls, lookup } = controlledLookup();
      const health = new LinkHealth(lookup, { schedule: (run) => run() });
      health.pauseFor(1000);
      watcher(health, target('a.js'));
      await vi.advanceTimersByTimeAsync(600);
      health.pauseFor(1000);
      await vi.advanceTimersByTimeAsync(900);
      expect(calls).toHaveLength(0);
      await vi.advanceTimersByTimeAsync(200);
      expect(calls.map((call) => call.target.path)).toEqual(['a.js']);
    } finally {
      vi.useRealTimers();
    }
  });
});

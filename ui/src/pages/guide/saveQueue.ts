// Saves of one guide, one at a time in the order they were started, so the
// file always ends with the text of the newest save. Each save writes the
// whole text it was given; listeners hear when the queue becomes busy or idle.

export type SaveOutcome = { ok: true } | { ok: false; reason: string };

export interface SaveQueue {
  /** Queues a save of `text`; resolves once that save has finished. */
  save(text: string): Promise<SaveOutcome>;
  /** True while a save is queued or under way. */
  busy(): boolean;
}

export function createSaveQueue(
  write: (text: string) => Promise<SaveOutcome>,
  onBusyChange: (busy: boolean) => void = () => {},
): SaveQueue {
  let tail: Promise<unknown> = Promise.resolve();
  let pending = 0;

  return {
    save(text) {
      if (pending++ === 0) onBusyChange(true);
      const run = tail.then(() =>
        write(text).catch((error: unknown): SaveOutcome => ({
          ok: false,
          reason: error instanceof Error ? error.message : String(error),
        })),
      );
      tail = run;
      return run.finally(() => {
        if (--pending === 0) onBusyChange(false);
      });
    },
    busy: () => pending > 0,
  };
}

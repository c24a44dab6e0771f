// Saves of one guide, one at a time in the order they were started, so the
// file always ends with the text of the newest save. Each save writes the
// whole text it was given; listeners hear when the queue becomes busy or idle.

export interface SaveQueue<Outcome> {
  /** Queues a save of `text`; resolves once that save has finished. */
  save(text: string): Promise<Outcome>;
  /** True while a save is queued or under way. */
  busy(): boolean;
}

/** `write` answers how a save went; a write that throws counts as `{ failure }` with its message. */
export function createSaveQueue<Outcome>(
  write: (text: string) => Promise<Outcome>,
  onBusyChange: (busy: boolean) => void = () => {},
): SaveQueue<Outcome | { failure: string }> {
  let tail: Promise<unknown> = Promise.resolve();
  let pending = 0;

  return {
    save(text) {
      if (pending++ === 0) onBusyChange(true);
      const run = tail.then(() =>
        write(text).catch((error: unknown) => ({
          failure: error instanceof Error ? error.message : String(error),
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

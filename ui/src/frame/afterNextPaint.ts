// Work that must not share a frame with what the page is about to show: a
// frame callback runs just before the paint, and a timeout set there runs
// after it.

/** Calls `run` once the page has painted its next frame; answers a function that cancels the call. */
export function afterNextPaint(run: () => void): () => void {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const frame = requestAnimationFrame(() => {
    timer = setTimeout(run, 0);
  });
  return () => {
    cancelAnimationFrame(frame);
    clearTimeout(timer);
  };
}

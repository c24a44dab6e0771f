// Noticing changes on disk while a guide is open: asks the back end every
// 400 ms (and at once when the window gets the focus back) for the stamps of
// the open guide and of the file in the code view, and whether the project's
// tree changed. The back end watches the tree and answers from memory, so an
// answer costs two stat calls. Stamps are compared per path; a newly shown
// file counts as changed once, as it may have changed between its read and
// its first stamp.
import { useEffect, useRef } from 'react';
import { backendClient } from '../../backend/client';

export const WATCH_INTERVAL_MS = 400;

export interface DiskWatchHandlers {
  /** The guide's stamp differs from the one seen before (or was seen for the first time). */
  onGuideChange: () => void;
  /**
   * The shown file's stamp differs from the one seen before for the same path,
   * or the file is newly shown (it may have changed since it was read).
   */
  onFileChange: () => void;
  /** Entries were added to or removed from the project's tree. */
  onTreeChange: () => void;
}

export function useDiskWatch(guidePath: string, filePath: string | null, handlers: DiskWatchHandlers): void {
  const latest = useRef({ filePath, handlers });
  latest.current = { filePath, handlers };

  useEffect(() => {
    let stopped = false;
    let running = false;
    let generation = 0;
    // undefined: not seen yet; null: seen missing.
    let guideStamp: string | null | undefined;
    let file: { path: string; stamp: string | null } | null = null;
    let failing = false;

    const poll = async () => {
      if (running || stopped) return;
      running = true;
      try {
        const path = latest.current.filePath ?? '';
        const answer = await backendClient.watchChanges(generation, guidePath, path);
        if (stopped) return;
        const { handlers: current } = latest.current;
        if (answer.tree && generation !== 0) current.onTreeChange();
        generation = answer.generation;
        if (answer.guide !== guideStamp) {
          guideStamp = answer.guide;
          current.onGuideChange();
        }
        if (path !== '') {
          // The code view read a newly shown file before this first stamp of it was
          // taken: a change in between is only caught by reading it once more.
          if (file === null || file.path !== path || file.stamp !== answer.file) current.onFileChange();
          file = { path, stamp: answer.file };
        }
        failing = false;
      } catch (error) {
        // A back end that cannot answer leaves everything as it is; the next tick asks again.
        if (!failing) console.error('Watching for changes on disk failed', error);
        failing = true;
      } finally {
        running = false;
      }
    };

    const timer = window.setInterval(() => void poll(), WATCH_INTERVAL_MS);
    const onFocus = () => void poll();
    window.addEventListener('focus', onFocus);
    void poll();
    return () => {
      stopped = true;
      window.clearInterval(timer);
      window.removeEventListener('focus', onFocus);
    };
  }, [guidePath]);
}

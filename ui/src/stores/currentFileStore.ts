// CurrentFileStore: the file shown in the code view, its text and the range
// marked in it. Each action fetches the file's text and applies the reply
// when it arrives, unless a newer action has started since: the last
// selection wins whatever order the replies come in. A failed fetch leaves
// the store as it was.
import { create } from 'zustand';
import { backendClient } from '../backend/client';

export interface Position {
  line: number;
  column: number;
}

/** A range of the shown file, lines and columns counted from 1. */
export interface Highlight {
  start: Position;
  end: Position;
}

interface CurrentFileState {
  path: string | null;
  content: string | null;
  highlight: Highlight | null;
  setPath: (path: string) => Promise<void>;
  setHighlight: (path: string, highlight: Highlight) => Promise<void>;
}

/** The file's text, or undefined when the request failed. */
async function fileContentFetch(path: string): Promise<{ content: string | null } | undefined> {
  try {
    return { content: await backendClient.getFileContent(path) };
  } catch {
    return undefined;
  }
}

/** Number of the newest action; a reply to an older one is dropped. */
let latestAction = 0;

export const useCurrentFileStore = create<CurrentFileState>()((set) => ({
  path: null,
  content: null,
  highlight: null,
  setPath: async (path) => {
    const action = ++latestAction;
    const reply = await fileContentFetch(path);
    if (reply && action === latestAction) set({ path, content: reply.content });
  },
  setHighlight: async (path, highlight) => {
    const action = ++latestAction;
    const reply = await fileContentFetch(path);
    if (reply && action === latestAction) set({ path, content: reply.content, highlight });
  },
}));

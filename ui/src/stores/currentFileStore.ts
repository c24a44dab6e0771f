// CurrentFileStore: the file shown in the code view, its text and the range
// marked in it. Each action fetches the file's text and applies the reply
// when it arrives, unless a newer action has started since: the last
// selection wins whatever order the replies come in. A failed fetch leaves
// the store as it was. `reload` fetches the shown file again when it may have
// changed on disk, and finds the symbol of the marked range anew.
import { create } from 'zustand';
import { backendClient } from '../backend/client';
import type { CodeRange } from '../backend/messages';

export interface Position {
  line: number;
  column: number;
}

/** A range of the shown file, lines and columns counted from 1. */
export interface Highlight {
  start: Position;
  end: Position;
}

/** The symbol link whose range is marked: its identifier and the rules that made it. */
export interface MarkedSymbol {
  id: string;
  version: string;
}

/** The highlight of a back-end range: each row and column plus one. */
export function highlightOf(range: CodeRange): Highlight {
  return {
    start: { line: range.start_row + 1, column: range.start_col + 1 },
    end: { line: range.end_row + 1, column: range.end_col + 1 },
  };
}

interface CurrentFileState {
  path: string | null;
  content: string | null;
  highlight: Highlight | null;
  /** The symbol whose range is the highlight, when a symbol link set it. */
  marked: MarkedSymbol | null;
  setPath: (path: string) => Promise<void>;
  setHighlight: (path: string, highlight: Highlight, marked?: MarkedSymbol) => Promise<void>;
  /**
   * Fetches the shown file's text again; when it changed, the highlight
   * follows its symbol, or goes when the symbol is no longer found. Does
   * nothing while a selection is being fetched.
   */
  reload: () => Promise<void>;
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
/** Selections (setPath, setHighlight) whose reply has not come back yet. */
let selectionsInFlight = 0;

/** Fetches for a selection: while it is out, a reload waits rather than overtake it. */
async function selectionFetch(path: string): Promise<{ content: string | null } | undefined> {
  selectionsInFlight += 1;
  try {
    return await fileContentFetch(path);
  } finally {
    selectionsInFlight -= 1;
  }
}

/** Where the symbol is now: its highlight, null when it is gone, undefined when the back end could not say. */
async function symbolHighlight(path: string, marked: MarkedSymbol): Promise<Highlight | null | undefined> {
  try {
    const range = await backendClient.getLocationForId(path, marked.id, marked.version);
    return range === null ? null : highlightOf(range);
  } catch {
    return undefined;
  }
}

export const useCurrentFileStore = create<CurrentFileState>()((set, get) => ({
  path: null,
  content: null,
  highlight: null,
  marked: null,
  setPath: async (path) => {
    const action = ++latestAction;
    const reply = await selectionFetch(path);
    if (!reply || action !== latestAction) return;
    set(path === get().path ? { content: reply.content } : { path, content: reply.content, marked: null });
  },
  setHighlight: async (path, highlight, marked) => {
    const action = ++latestAction;
    const reply = await selectionFetch(path);
    if (reply && action === latestAction) set({ path, content: reply.content, highlight, marked: marked ?? null });
  },
  reload: async () => {
    const { path, marked } = get();
    // A selection on its way fetches the text anew anyway; a reload must not drop its reply.
    if (path === null || selectionsInFlight > 0) return;
    const action = ++latestAction;
    const reply = await fileContentFetch(path);
    if (!reply || action !== latestAction || reply.content === get().content) return;
    if (marked === null) {
      set({ content: reply.content });
      return;
    }
    const highlight = await symbolHighlight(path, marked);
    if (action !== latestAction) return;
    if (highlight === undefined) set({ content: reply.content });
    else set({ content: reply.content, highlight, marked: highlight === null ? null : marked });
  },
}));

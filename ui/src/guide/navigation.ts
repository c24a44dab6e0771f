// Symbol navigation: a click on a symbol link asks the back end where the
// symbol is now and shows that range in the code view, or says that it could
// not be found. Quick clicks each act on their own reply, in arrival order.
// The outcome tells the caller whether the symbol was found.
import { backendClient } from '../backend/client';
import type { CodeRange } from '../backend/messages';
import { toastBus } from '../frame/toastBus';
import { useCurrentFileStore, type Highlight } from '../stores/currentFileStore';

export const SYMBOL_NOT_FOUND = 'Could not find the symbol';

/** The highlight of a back-end range: each row and column plus one. */
export function highlightOf(range: CodeRange): Highlight {
  return {
    start: { line: range.start_row + 1, column: range.start_col + 1 },
    end: { line: range.end_row + 1, column: range.end_col + 1 },
  };
}

/** "failed" when the back end could not be asked. */
export type SymbolLookupOutcome = 'found' | 'missing' | 'failed';

export async function navigateToSymbol(
  path: string,
  id: unknown,
  _name: string,
  version: unknown,
): Promise<SymbolLookupOutcome> {
  let range: CodeRange | null;
  try {
    range = await backendClient.getLocationForId(path, String(id), String(version));
  } catch (error) {
    console.error('Symbol request failed for', path, error);
    return 'failed';
  }
  if (range === null) {
    toastBus.show(SYMBOL_NOT_FOUND);
    return 'missing';
  }
  const store = useCurrentFileStore.getState();
  void store.setPath(path);
  void store.setHighlight(path, highlightOf(range));
  return 'found';
}

// Symbol navigation: a click on a symbol link asks the back end where the
// symbol is now and shows that range in the code view (one fetch of the file
// sets its path, text and highlight together), or says that it could not be
// found (and shows the file's current text, if it is the one shown). Quick
// clicks each act on their own reply, in arrival order. The outcome tells the
// caller whether the symbol was found.
import { backendClient } from '../../backend/client';
import type { CodeRange } from '../../backend/messages';
import { toastBus } from '../../frame/toastBus';
import type { SymbolLookupOutcome } from '../../guide/GuideEditor';
import { highlightOf, useCurrentFileStore } from '../../stores/currentFileStore';

export const SYMBOL_NOT_FOUND = 'Could not find the symbol';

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
  const store = useCurrentFileStore.getState();
  if (range === null) {
    toastBus.show(SYMBOL_NOT_FOUND);
    // The shown text may be older than the file the back end just read.
    if (store.path === path) void store.reload();
    return 'missing';
  }
  void store.setHighlight(path, highlightOf(range), { id: String(id), version: String(version) });
  return 'found';
}

// LanguagesStore: the file extensions that have symbols, from the back end's
// table of languages, asked for once. Until the answer comes the set is
// empty, so no file can be linked from; a failed request leaves it empty and
// the next `load` asks again.
import { create } from 'zustand';
import { backendClient } from '../backend/client';

interface LanguagesState {
  /** Extensions without the dot. */
  extensions: ReadonlySet<string>;
  status: 'idle' | 'loading' | 'loaded';
  load: () => Promise<void>;
}

export const useLanguagesStore = create<LanguagesState>()((set, get) => ({
  extensions: new Set<string>(),
  status: 'idle',
  load: async () => {
    if (get().status !== 'idle') return;
    set({ status: 'loading' });
    try {
      const { items } = await backendClient.getLanguages();
      set({ extensions: new Set(items.flatMap((language) => language.extensions)), status: 'loaded' });
    } catch (error) {
      console.warn('Could not load the languages:', error);
      set({ status: 'idle' });
    }
  },
}));

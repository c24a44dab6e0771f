// ProjectPathStore: the project folder chosen on the home screen, read by the
// guide list. Lives in memory until the page reloads.
import { create } from 'zustand';

interface ProjectPathState {
  path?: string;
  updatePath: (path: string) => void;
}

export const useProjectPathStore = create<ProjectPathState>()((set) => ({
  path: undefined,
  updatePath: (path) => set({ path }),
}));

// Opening a project folder, the same way from the folder picker, the recent
// projects and the command line: remember it among the recent projects, make
// it the project path and move to its guide list.
import { addRecentProject } from '../../backend/shellServices';
import { routePatterns } from '../../frame/routes';
import { useProjectPathStore } from '../../stores/projectPathStore';

export function openProjectFolder(path: string, navigate: (to: string) => void): void {
  // The list is a convenience: a failed write never stops the opening.
  addRecentProject(path).catch(() => {});
  useProjectPathStore.getState().updatePath(path);
  navigate(routePatterns.docs);
}

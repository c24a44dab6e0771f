// The recent projects under "Open a folder": one row per folder, newest
// first, each opening its folder like the picker would. A folder that is no
// longer there is dimmed; any row can be taken off the list.
import { Flex, IconButton, Text } from '@radix-ui/themes';
import { Folder, X } from 'lucide-react';
import { removeRecentProject, type RecentProject } from '../../backend/shellServices';
import './home.css';

/** The last segment of a folder path ("/" for the root). */
export function folderName(path: string): string {
  const trimmed = path.replace(/\/+$/, '');
  return trimmed.slice(trimmed.lastIndexOf('/') + 1) || '/';
}

interface Props {
  projects: RecentProject[];
  onOpen: (path: string) => void;
  onListChange: (projects: RecentProject[]) => void;
}

export function RecentProjects({ projects, onOpen, onListChange }: Props) {
  if (projects.length === 0) return null;
  const remove = (path: string) => removeRecentProject(path).then(onListChange, () => {});
  return (
    <Flex direction="column" mt="5" className="recentProjects" role="list" aria-label="Recent projects">
      <Text size="2" color="gray" mb="1">
        Recent projects
      </Text>
      {projects.map(({ path, exists }) => (
        <Flex key={path} align="center" className={exists ? 'recentProject' : 'recentProject missing'} role="listitem">
          <button
            className="recentProjectOpen"
            title={exists ? path : `${path} (no longer there)`}
            onClick={() => onOpen(path)}
          >
            <Folder size={15} color="var(--accent-9)" />
            <Text size="2" ml="2" weight="medium">
              {folderName(path)}
            </Text>
            <Text size="1" ml="2" color="gray" className="recentProjectPath">
              {path}
            </Text>
          </button>
          <IconButton
            size="1"
            variant="ghost"
            color="gray"
            aria-label={`Remove ${path} from the recent projects`}
            title="Remove from the recent projects"
            onClick={() => void remove(path)}
          >
            <X size={14} />
          </IconButton>
        </Flex>
      ))}
    </Flex>
  );
}

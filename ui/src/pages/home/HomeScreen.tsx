// HomeScreen: the product's name, tagline and version, "Open a folder", which
// asks for a project folder and moves on to its guide list, and below it the
// folders opened recently.
import { useEffect, useState } from 'react';
import { Box, Button, Container, Flex, Heading, Text } from '@radix-ui/themes';
import { FolderOpen } from 'lucide-react';
import { useLocation } from 'wouter';
import { getAppVersion, getRecentProjects, pickFolders, type RecentProject } from '../../backend/shellServices';
import { openProjectFolder } from './openProjectFolder';
import { RecentProjects } from './RecentProjects';
import illustration from '../../assets/illustration.svg';

export function HomeScreen() {
  const [version, setVersion] = useState('');
  const [recent, setRecent] = useState<RecentProject[]>([]);
  const [, navigate] = useLocation();

  useEffect(() => {
    getAppVersion().then(setVersion, () => {});
    getRecentProjects().then(setRecent, () => {});
  }, []);

  const openFolder = async () => {
    const folders = await pickFolders().catch(() => null);
    if (!folders || folders.length === 0) return;
    openProjectFolder(folders[0], navigate);
  };

  return (
    <Container size="4" height="100%">
      <Flex align="center" height="95%">
        <Flex direction="column" width="50%">
          <Flex direction="column" pb="5">
            <Heading as="h1" size="9" weight="bold">
              Quorvel
            </Heading>
            <Text size="6" mt="1">
              Reliable code walkthroughs for your team
            </Text>
          </Flex>
          <Box mt="4">
            <Button size="3" variant="classic" style={{ width: 180 }} onClick={openFolder}>
              <FolderOpen width={17} height={17} />
              Open a folder
            </Button>
          </Box>
          <RecentProjects
            projects={recent}
            onOpen={(path) => openProjectFolder(path, navigate)}
            onListChange={setRecent}
          />
        </Flex>
        <Flex flexGrow="1" justify="center" align="center">
          <img src={illustration} alt="Illustration" style={{ width: '70%', borderRadius: 5 }} />
        </Flex>
      </Flex>
      <Text style={{ color: 'var(--gray-9)' }}>Version {version}</Text>
    </Container>
  );
}

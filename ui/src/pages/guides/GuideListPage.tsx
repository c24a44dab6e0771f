// GuideListPage: opens the chosen folder as a project and lists its guides,
// with the site export and the create dialog in the header. Missing project
// or guides directory replace the page with an error screen; an empty
// directory shows its own.
import { useEffect } from 'react';
import { useQuery } from '@tanstack/react-query';
import { Flex, IconButton, Text, Tooltip } from '@radix-ui/themes';
import { RefreshCw, TextAlignStart } from 'lucide-react';
import { useLocation } from 'wouter';
import type { Document } from '../../backend/messages';
import { docsQuery } from '../../frame/queries';
import { guideLocation, routePatterns } from '../../frame/routes';
import { useProjectPathStore } from '../../stores/projectPathStore';
import { CreateGuideDialog } from './CreateGuideDialog';
import { ExportSiteDialog } from './ExportSiteDialog';
import { EmptyGuidesScreen } from './EmptyGuidesScreen';
import { projectErrorOf, ProjectErrorScreen } from './ProjectErrorScreen';
import logo from '../../assets/logo.svg';
import './guides.css';

function GuideRow({ document }: { document: Document }) {
  const [, navigate] = useLocation();
  return (
    <button className="docItem" onClick={() => navigate(guideLocation(document))}>
      <TextAlignStart size={15} color="var(--accent-9)" />
      <Text ml="2">{document.name}</Text>
    </button>
  );
}

export function GuideListPage() {
  const projectPath = useProjectPathStore((state) => state.path);
  const [, navigate] = useLocation();
  const { data, error, status, refetch } = useQuery<Document[], unknown>({
    ...docsQuery(projectPath ?? ''),
    // With no folder chosen there is nothing to open: the page goes home.
    enabled: projectPath !== undefined,
  });
  const guides = status === 'success' ? data : undefined;
  const refetchGuides = () => void refetch();

  useEffect(() => {
    if (projectPath === undefined) navigate(routePatterns.home);
    // eslint-disable-next-line react-hooks/exhaustive-deps -- checked only when the page first shows, not while it stays
  }, []);

  const projectError = projectErrorOf(error);
  if (projectError !== null) return <ProjectErrorScreen error={projectError} />;

  return (
    <Flex direction="column" width="100%" height="100%">
      <Flex className="tabs" justify="between" align="center" px="4" py="0">
        <Flex align="center">
          <img src={logo} alt="Quorvel" height={30} />{' '}
          <Text size="4" style={{ marginLeft: 5 }}>
            Quorvels
          </Text>
        </Flex>
        <Flex py="3" gap="2">
          <ExportSiteDialog />
          <CreateGuideDialog onCreate={refetchGuides} />
        </Flex>
      </Flex>
      <Flex
        direction="column"
        width="100%"
        flexGrow="1"
        px="4"
        pt="5"
        style={{ background: 'var(--gray-2)', minHeight: 0 }}
      >
        <Flex align="center" pb="3">
          <Text size="4" color="gray">
            All docs
          </Text>
          <Tooltip content="Refresh guides list">
            <IconButton
              size="2"
              variant="soft"
              color="gray"
              className="refreshGuides"
              aria-label="Refresh guides list"
              onClick={refetchGuides}
            >
              <RefreshCw size={14} />
            </IconButton>
          </Tooltip>
        </Flex>
        <Flex direction="column" flexGrow="1" overflowY="auto">
          {guides?.length === 0 && <EmptyGuidesScreen refetch={refetchGuides} />}
          {guides?.map((document) => (
            <GuideRow key={document.path} document={document} />
          ))}
        </Flex>
      </Flex>
    </Flex>
  );
}

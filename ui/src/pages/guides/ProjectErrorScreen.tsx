// ProjectErrorScreen: replaces the guide list when the chosen folder holds no
// project or its guides directory is missing; "Go back" returns home.
import type { ComponentType } from 'react';
import { Box, Button, Code, Container, Flex, Link, Text } from '@radix-ui/themes';
import { ArrowLeft, FolderX, TriangleAlert } from 'lucide-react';
import { useLocation } from 'wouter';
import { BackendError } from '../../backend/backendError';
import type { CommandError } from '../../backend/messages';
import { routePatterns } from '../../frame/routes';

export type ProjectError = Exclude<CommandError, 'InternalError'>;

const gettingStartedUrl = 'https://quorvel.dev/docs/getting_started';

export function ProjectNotFoundMessage() {
  return (
    <>
      <TriangleAlert width={45} height={45} strokeWidth={1} />
      <Text as="p" size="6" mt="1">
        Opps! Could not find a Quorvel project.
      </Text>
      <Text as="p" size="4" color="gray">
        This directory doesn&apos;t contain a <Code>quorvel.json</Code> config file.
      </Text>
      <Text as="p" size="4" color="gray">
        Please setup a Quorvel project using the{' '}
        <Link href={gettingStartedUrl} target="_blank" rel="noreferrer">
          getting started guide
        </Link>
        .
      </Text>
    </>
  );
}

export function GuidesDirectoryMissingMessage() {
  return (
    <>
      <FolderX width={45} height={45} strokeWidth={1} />
      <Text as="p" size="6" mt="1">
        Opps! Directory doesn&apos;t exist.
      </Text>
      <Text as="p" size="4" color="gray">
        This directory configured in <Code>quorvel.json</Code> config file doesn&apos;t exist.
      </Text>
      <Text as="p" size="4" color="gray">
        Please create the directory and try again.
      </Text>
    </>
  );
}

const projectErrorMessages: Record<ProjectError, ComponentType> = {
  NoProjectFound: ProjectNotFoundMessage,
  GuidesFolderNotFound: GuidesDirectoryMissingMessage,
};

/** The failure of the guide list, when it is one that has its own screen. */
export function projectErrorOf(error: unknown): ProjectError | null {
  return error instanceof BackendError && Object.hasOwn(projectErrorMessages, error.message)
    ? (error.message as ProjectError)
    : null;
}

export function ProjectErrorScreen({ error }: { error: ProjectError }) {
  const [, navigate] = useLocation();
  const Message = projectErrorMessages[error];
  return (
    <Container size="1" px="5" height="100%">
      <Flex direction="column" justify="center" align="start" height="100%">
        <Box pb="6">
          <Message />
        </Box>
        <Button variant="outline" size="2" onClick={() => navigate(routePatterns.home)}>
          <ArrowLeft width={17} height={17} />
          Go back
        </Button>
      </Flex>
    </Container>
  );
}

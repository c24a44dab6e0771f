// The query cache and the keys under which pages cache back-end data.
// Results are stale at once; failed fetches retry 3 times after 1 s, 2 s and
// 4 s; unused data is dropped after 5 minutes; equal results keep the old value.
import { QueryClient } from '@tanstack/react-query';
import { backendClient } from '../backend/client';

const retryDelayCapMs = 30_000;

export function createQueryClient(): QueryClient {
  return new QueryClient({
    defaultOptions: {
      queries: {
        staleTime: 0,
        retry: 3,
        retryDelay: (failureCount) => Math.min(1000 * 2 ** failureCount, retryDelayCapMs),
        gcTime: 5 * 60_000,
        structuralSharing: true,
        refetchOnMount: true,
        refetchOnWindowFocus: true,
        refetchOnReconnect: true,
        // The back end is local: a fetch must not wait for a network connection.
        networkMode: 'always',
      },
    },
  });
}

export const queryKeys = {
  docs: (projectPath: string) => ['docs', projectPath] as const,
  fileTreeItems: () => ['fileTreeItems'] as const,
  guideContent: (guidePath: string) => ['getQuorvel', guidePath] as const,
};

/** The guide list of a project; its error values are shown at once, so no retries. */
export function docsQuery(projectPath: string) {
  return {
    queryKey: queryKeys.docs(projectPath),
    queryFn: () => backendClient.openProject(projectPath),
    retry: false,
  } as const;
}

/**
 * The project's file tree. Its nodes are made as they are first visited, so
 * a new answer is taken whole: comparing it with the last one would visit,
 * and make, every node of both.
 */
export function fileTreeQuery() {
  return {
    queryKey: queryKeys.fileTreeItems(),
    queryFn: () => backendClient.getFiles(),
    structuralSharing: false,
  } as const;
}

export function guideContentQuery(guidePath: string) {
  return {
    queryKey: queryKeys.guideContent(guidePath),
    queryFn: () => backendClient.getFileContent(guidePath),
  } as const;
}

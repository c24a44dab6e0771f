// ExportSiteDialog: "Export site…" asks for a folder, then writes the
// project's guides there as a static site (the same export as
// `quorvel export`). While it runs the dialog says so and cannot be closed;
// at the end it shows the summary and each broken link or failure, or why
// nothing was written. Cancelling the folder picker does nothing.
import { useState } from 'react';
import { Button, Dialog, Flex, ScrollArea, Spinner, Text } from '@radix-ui/themes';
import { Globe } from 'lucide-react';
import { backendClient } from '../../backend/client';
import type { SiteExport } from '../../backend/messages';
import { pickFolder } from '../../backend/shellServices';
import { PaneBoundary } from '../../frame/PaneBoundary';

type ExportState =
  | { kind: 'closed' }
  | { kind: 'running'; folder: string }
  | { kind: 'done'; folder: string; result: SiteExport }
  | { kind: 'failed'; folder: string; reason: string };

/** How many problems the dialog lists; the rest are counted. */
export const SHOWN_PROBLEMS = 50;

function reasonOf(error: unknown): string {
  return error instanceof Error ? error.message : 'the application did not answer';
}

function Outcome({ state }: { state: ExportState }) {
  if (state.kind === 'running') {
    return (
      <Flex align="center" gap="2">
        <Spinner />
        <Text size="2">Exporting the guides to {state.folder}…</Text>
      </Flex>
    );
  }
  if (state.kind === 'failed') {
    return (
      <Text as="p" size="2" color="red" role="alert">
        Nothing was exported: {state.reason}
      </Text>
    );
  }
  if (state.kind !== 'done') return null;
  const { result } = state;
  const hidden = result.problems.length - SHOWN_PROBLEMS;
  return (
    <Flex direction="column" gap="2">
      <Text as="p" size="2" role="status">
        {result.summary}
      </Text>
      {result.problems.length > 0 && (
        <ScrollArea type="auto" scrollbars="vertical" style={{ maxHeight: 240 }}>
          <ul className="exportProblems">
            {result.problems.slice(0, SHOWN_PROBLEMS).map((problem, index) => (
              <li key={index}>
                <Text size="1" color="orange">
                  {problem}
                </Text>
              </li>
            ))}
          </ul>
          {hidden > 0 && (
            <Text as="p" size="1" color="gray">
              and {hidden} more
            </Text>
          )}
        </ScrollArea>
      )}
    </Flex>
  );
}

export function ExportSiteDialog() {
  const [state, setState] = useState<ExportState>({ kind: 'closed' });

  const start = async () => {
    let folder: string | null;
    try {
      folder = await pickFolder();
    } catch (error) {
      setState({ kind: 'failed', folder: '', reason: reasonOf(error) });
      return;
    }
    if (folder === null) return;
    setState({ kind: 'running', folder });
    try {
      setState({ kind: 'done', folder, result: await backendClient.exportSite(folder) });
    } catch (error) {
      setState({ kind: 'failed', folder, reason: reasonOf(error) });
    }
  };

  const running = state.kind === 'running';
  return (
    <>
      <Button variant="soft" onClick={() => void start()} disabled={running}>
        <Globe size={15} /> Export site…
      </Button>
      <Dialog.Root
        open={state.kind !== 'closed'}
        onOpenChange={(open) => {
          if (!open && !running) setState({ kind: 'closed' });
        }}
      >
        <Dialog.Content maxWidth="560px" aria-describedby={undefined}>
          <Dialog.Title>Export site</Dialog.Title>
          <PaneBoundary name="site export">
            <Outcome state={state} />
          </PaneBoundary>
          <Flex justify="end" mt="4">
            <Dialog.Close>
              <Button variant="soft" color="gray" disabled={running}>
                Close
              </Button>
            </Dialog.Close>
          </Flex>
        </Dialog.Content>
      </Dialog.Root>
    </>
  );
}

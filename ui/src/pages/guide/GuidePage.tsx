// GuidePage: a guide beside the project's code. Loads the guide's markdown and
// the file tree, and lays out the tree with its search field, the code view
// and the guide editor under the header, with the quick file search over the
// page and the feedback dialog on the header's button. The guide's file is
// kept in step with the disk by useGuideFile (saves, changes made elsewhere,
// recovery copies); useDiskWatch notices changes to the guide, the shown file
// and the tree. Leaving with unsaved changes asks first. The guide's symbol
// links are checked in the background when it opens, and again whenever the
// window gets the focus back (the code may have changed in another program).
import { useCallback, useEffect, useRef, useState, type RefObject } from 'react';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { Box, Button, Flex, Text } from '@radix-ui/themes';
import { MessageSquareHeart } from 'lucide-react';
import { Group, Panel, Separator } from 'react-resizable-panels';
import { useLocation, useParams } from 'wouter';
import type { Editor } from '@tiptap/core';
import { backendClient } from '../../backend/client';
import type { FileNode } from '../../backend/messages';
import { CodeViewer, type CodeClick } from '../../code-view/CodeViewer';
import { NEW_LINK_VERSION } from '../../code-view/linking';
import type { CodeEditor } from '../../code-view/monaco';
import { fileTreeQuery, queryKeys } from '../../frame/queries';
import { decodeRouteParam } from '../../frame/routeParams';
import { routePatterns } from '../../frame/routes';
import { ToastView } from '../../frame/ToastView';
import { GuideEditor } from '../../guide/GuideEditor';
import { LinkHealth } from '../../guide/linkHealth';
import { navigateToSymbol } from './navigation';
import { useCurrentFileStore } from '../../stores/currentFileStore';
import { FeedbackDialog } from './feedback/FeedbackDialog';
import { FileTreePanel } from './FileTreePanel';
import { GuideHeader } from './GuideHeader';
import { confirmLeave, useUnloadPrompt } from './leaveGuard';
import { DiskConflictDialog, RecoveryOffer } from './DiskDialogs';
import { useDiskWatch } from './useDiskWatch';
import { useGuideFile } from './useGuideFile';
import { FileSearchPalette } from './search/FileSearchPalette';
import { SearchFieldRow } from './SearchFieldRow';
import './guidePage.css';

function UnreadableGuide({ guideName }: { guideName: string }) {
  return (
    <Text as="p" size="3" color="gray" m="4" role="alert">
      {guideName} could not be read: it is not UTF-8 text, or it cannot be opened. Nothing was changed.
    </Text>
  );
}

function DamagedLink() {
  return (
    <Flex direction="column" height="100%" p="4" gap="3">
      <Text as="p" size="4" color="gray">
        This guide link is damaged: its path or name could not be read. Go back to the guide list and open the guide
        from there.
      </Text>
    </Flex>
  );
}

export default function GuidePage() {
  const params = useParams<{ path?: string; name?: string }>();
  const guidePath = decodeRouteParam(params.path ?? '');
  const guideName = decodeRouteParam(params.name ?? '');
  if (guidePath === null || guideName === null) return <DamagedLink />;
  return <Workspace key={guidePath} guidePath={guidePath} guideName={guideName} />;
}

/**
 * The quick file search with its open state: opening it renders this alone,
 * not the whole workspace. `openerRef` is set to what opens it.
 */
function PaletteHost({
  node,
  onFileSelection,
  openerRef,
}: {
  node: FileNode;
  onFileSelection: (path: string) => void;
  openerRef: RefObject<() => void>;
}) {
  const [open, setOpen] = useState(false);
  useEffect(() => {
    openerRef.current = () => setOpen(true);
  }, [openerRef]);
  return <FileSearchPalette node={node} onFileSelection={onFileSelection} open={open} setOpen={setOpen} />;
}

function Workspace({ guidePath, guideName }: { guidePath: string; guideName: string }) {
  const queryClient = useQueryClient();
  const [, navigate] = useLocation();
  const tree = useQuery(fileTreeQuery());
  const filePath = useCurrentFileStore((state) => state.path);
  const setPath = useCurrentFileStore((state) => state.setPath);
  const showFile = useCallback((path: string) => void setPath(path), [setPath]);

  const openPalette = useRef<() => void>(() => {});
  const [lastUserClickedSymbol, setLastUserClickedSymbol] = useState<string | null>(null);
  const guideEditor = useRef<Editor | null>(null);
  const codeEditor = useRef<CodeEditor | null>(null);
  const [linkHealth] = useState(
    () =>
      new LinkHealth(
        async ({ path, id, version }) => (await backendClient.getLocationForId(path, id, version)) !== null,
      ),
  );
  useEffect(() => {
    const recheck = () => linkHealth.recheck();
    window.addEventListener('focus', recheck);
    return () => window.removeEventListener('focus', recheck);
  }, [linkHealth]);

  const reportNow = useRef<(() => void) | null>(null);
  const guide = useGuideFile(guidePath, guideName, reportNow);
  useDiskWatch(guidePath, filePath, {
    onGuideChange: guide.checkDisk,
    onFileChange: () => void useCurrentFileStore.getState().reload(),
    onTreeChange: () => void queryClient.invalidateQueries({ queryKey: queryKeys.fileTreeItems() }),
  });

  useUnloadPrompt(guide.dirty);
  const onDocs = () => {
    reportNow.current?.();
    const dirty = guide.isDirty();
    void confirmLeave(dirty, guideName).then((leave) => {
      if (!leave) return;
      if (dirty) guide.discardChanges();
      navigate(routePatterns.docs);
    });
  };

  const onCodeClick = useCallback(({ line, column }: CodeClick) => {
    const path = useCurrentFileStore.getState().path;
    setLastUserClickedSymbol(`${path}:${line}:${column}`);
    backendClient.getSymbolInLocation(path ?? '', line, column, NEW_LINK_VERSION).then(
      (symbol) => {
        const editor = guideEditor.current;
        if (!symbol || !editor) return;
        editor.commands.insertSymbolLink({
          name: symbol.name,
          path: path ?? '',
          id: symbol.id,
          version: symbol.parser_version,
        });
      },
      () => {},
    );
  }, []);
  const onCodeViewer = useCallback((editor: CodeEditor) => (codeEditor.current = editor), []);
  const onEditor = useCallback((editor: Editor) => (guideEditor.current = editor), []);

  const relayoutCode = () => codeEditor.current?.layout();

  if (tree.data === null) return null;

  return (
    <Flex direction="column" width="100%" height="100%">
      {tree.data !== undefined && <PaletteHost node={tree.data} onFileSelection={showFile} openerRef={openPalette} />}
      <GuideHeader
        guideName={guideName}
        isSaving={guide.isSaving}
        onSave={guide.save}
        onDocs={onDocs}
        feedback={
          <FeedbackDialog>
            <Button size="2" variant="solid" color="gray" className="headerButton" mr="2">
              <MessageSquareHeart size={15} /> Share feedback
            </Button>
          </FeedbackDialog>
        }
      />
      <Group orientation="horizontal" className="guidePanels" onLayoutChanged={relayoutCode}>
        <Panel defaultSize="15" minSize="5">
          <Flex direction="column" height="100%" pt="2">
            <ToastView />
            <SearchFieldRow onOpen={() => openPalette.current()} />
            <Box flexGrow="1" minHeight="0">
              <FileTreePanel
                node={tree.data}
                isLoading={tree.isLoading}
                selectedFile={filePath}
                lastUserClickedSymbol={lastUserClickedSymbol}
              />
            </Box>
          </Flex>
        </Panel>
        <Separator className="resizer" onPointerDown={relayoutCode} />
        <Panel defaultSize="85">
          <Group orientation="horizontal" onLayoutChanged={relayoutCode}>
            <Panel defaultSize="50" minSize="10">
              <CodeViewer activeFilePath={filePath} onCodeClick={onCodeClick} onCodeViewer={onCodeViewer} />
            </Panel>
            <Separator className="resizer" onPointerDown={relayoutCode} />
            <Panel defaultSize="50" minSize="10">
              <Flex direction="column" height="100%">
                {guide.recoveryOffer && (
                  <RecoveryOffer savedMs={guide.recoveryOffer.savedMs} onAnswer={guide.answerRecovery} />
                )}
                {guide.status === 'unreadable' && <UnreadableGuide guideName={guideName} />}
                {guide.status === 'ready' && (
                  <Box flexGrow="1" minHeight="0">
                    <GuideEditor
                      key={guide.seed.key}
                      content={guide.text()}
                      onEdit={guide.onEdit}
                      onContentChange={guide.onContentChange}
                      onEditor={onEditor}
                      reportNowRef={reportNow}
                      onSymbolClick={navigateToSymbol}
                      linkHealth={linkHealth}
                    />
                  </Box>
                )}
              </Flex>
              <DiskConflictDialog guideName={guideName} open={guide.conflictOpen} onAnswer={guide.answerConflict} />
            </Panel>
          </Group>
        </Panel>
      </Group>
    </Flex>
  );
}

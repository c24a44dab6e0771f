// CodeViewer: the shown file, read-only and coloured, with a status bar and
// the link-mode button. In link mode the file's symbols are marked and a press
// on the code picks the position under the pointer; a highlight set by symbol
// navigation scrolls its line to the middle and frames the range. Positions
// are converted exactly between the back end's byte columns and the editor's.
// The code editor component loads with the first file shown. A render error
// stays inside this pane (see PaneBoundary).
import { memo, useEffect, useMemo, useRef, useState } from 'react';
import { Flex, IconButton, Text, Tooltip } from '@radix-ui/themes';
import { Copy, MousePointerClick, X } from 'lucide-react';
import { backendClient } from '../backend/client';
import { PaneBoundary } from '../frame/PaneBoundary';
import { ShortPath } from '../frame/ShortPath';
import { useCurrentFileStore } from '../stores/currentFileStore';
import { useLanguagesStore } from '../stores/languagesStore';
import { isLinkable, linkModeTooltip, NEW_LINK_VERSION } from './linking';
import type { CodeEditor } from './monaco';
import { markWindowAround, SymbolRanges, windowCovers, type LineWindow } from './markWindow';
import { LineIndex } from './positions';
import './codeView.css';

export interface CodeClick {
  line: number;
  column: number;
}

export interface CodeViewerProps {
  activeFilePath: string | null;
  /** Called with the picked position, line and byte column counted from 0 (-1, -1 for no text position). */
  onCodeClick: (click: CodeClick) => void;
  onCodeViewer?: (editor: CodeEditor) => void;
}

async function copyText(text: string): Promise<void> {
  try {
    await navigator.clipboard.writeText(text);
  } catch {
    const area = document.createElement('textarea');
    area.value = text;
    document.body.append(area);
    area.select();
    document.execCommand('copy');
    area.remove();
  }
}

export const CodeViewer = memo(function CodeViewer(props: CodeViewerProps) {
  return (
    <PaneBoundary name="code view">
      <CodeViewerPane {...props} />
    </PaneBoundary>
  );
});

function CodeViewerPane({ activeFilePath, onCodeClick, onCodeViewer }: CodeViewerProps) {
  const content = useCurrentFileStore((state) => state.content);
  const path = useCurrentFileStore((state) => state.path);
  const highlight = useCurrentFileStore((state) => state.highlight);
  const [linkMode, setLinkMode] = useState(false);
  const [editor, setEditor] = useState<CodeEditor | null>(null);
  const hostRef = useRef<HTMLDivElement>(null);
  const lineIndex = useMemo(() => new LineIndex(content ?? ''), [content]);
  const extensions = useLanguagesStore((state) => state.extensions);
  useEffect(() => {
    void useLanguagesStore.getState().load();
  }, []);
  const linkable = isLinkable(path, extensions);
  // A file that cannot be linked from ends link mode: its button is disabled
  // then, and clicks in the code would still be taken as picks.
  if (linkMode && !linkable) setLinkMode(false);

  const latest = useRef({ onCodeClick, onCodeViewer, linkMode, lineIndex });
  latest.current = { onCodeClick, onCodeViewer, linkMode, lineIndex };

  // A new editor for each new text (and file, whose language colours it).
  const hasPath = path !== null;
  useEffect(() => {
    const host = hostRef.current;
    if (!hasPath || host === null) return;
    let disposed = false;
    let dispose = () => {};
    void import('./monaco').then((module) => {
      if (!disposed) dispose = createEditor(module, host);
    });
    return () => {
      disposed = true;
      dispose();
    };

    function createEditor(
      { monaco, defineMonokaiTheme, languageForPath }: typeof import('./monaco'),
      host: HTMLElement,
    ) {
      defineMonokaiTheme();
      const created = monaco.editor.create(host, {
        value: content ?? '',
        language: languageForPath(path),
        theme: 'monokai',
        fontSize: 15,
        readOnly: true,
        minimap: { enabled: false },
      });
      const pick = created.onMouseDown((event) => {
        const current = latest.current;
        if (!current.linkMode) return;
        const position = event.target.position;
        const line = position ? position.lineNumber - 1 : -1;
        const column = position ? current.lineIndex.byteColumn(line, position.column) : -1;
        current.onCodeClick({ line, column });
        setLinkMode(false);
      });
      const relayout = () => created.layout();
      window.addEventListener('resize', relayout);
      setEditor(created);
      latest.current.onCodeViewer?.(created);
      return () => {
        window.removeEventListener('resize', relayout);
        pick.dispose();
        created.dispose();
        setEditor(null);
      };
    }
  }, [content, path, hasPath]);

  // A linkable file's symbol ranges are asked for as soon as it shows (and
  // again for each new text), so link mode marks from an answer already here.
  const [symbols, setSymbols] = useState<{ path: string; content: string; ranges: SymbolRanges } | null>(null);
  useEffect(() => {
    if (!linkable || activeFilePath === null || content === null) return;
    let current = true;
    backendClient.getSymbolRanges(activeFilePath, NEW_LINK_VERSION).then(
      (answer) => {
        if (!current) return;
        if (!answer?.compact) return console.error('No symbols for', activeFilePath, answer);
        setSymbols({ path: activeFilePath, content, ranges: SymbolRanges.fromCompact(answer.compact) });
      },
      (error: unknown) => console.error('Symbols request failed for', activeFilePath, error),
    );
    return () => {
      current = false;
    };
  }, [linkable, activeFilePath, content]);
  const ranges =
    symbols !== null && symbols.path === activeFilePath && symbols.content === content ? symbols.ranges : null;

  // Link mode marks the symbols of the shown file: those on the lines in view
  // and a margin around them, again whenever scrolling leaves that window.
  useEffect(() => {
    if (!editor || !linkMode || ranges === null) return;
    const marks = editor.createDecorationsCollection();
    let marked: LineWindow | null = null;
    const markVisible = () => {
      const visible = editor.getVisibleRanges();
      if (visible.length === 0) return;
      const first = visible[0].startLineNumber;
      const last = visible[visible.length - 1].endLineNumber;
      if (windowCovers(marked, first, last)) return;
      marked = markWindowAround(first, last);
      const index = latest.current.lineIndex;
      marks.set(
        ranges
          .inWindow(marked)
          .map((range) => ({ range: index.editorRange(range), options: { inlineClassName: 'linkableDecoration' } })),
      );
    };
    const scrolling = editor.onDidScrollChange(markVisible);
    markVisible();
    return () => {
      scrolling.dispose();
      marks.clear();
    };
  }, [editor, linkMode, ranges]);

  // The highlight belongs to the file it was set with; another file shown later does not get it.
  const highlightPath = useRef<string | null>(null);
  const seenHighlight = useRef(highlight);
  if (seenHighlight.current !== highlight) {
    seenHighlight.current = highlight;
    highlightPath.current = path;
  }
  useEffect(() => {
    if (!editor || !highlight || highlightPath.current !== path) return;
    const line = highlight.start.line || 0;
    editor.setPosition({ lineNumber: line, column: 1 });
    editor.revealLineInCenter(line);
    setLinkMode(false);
    const frame = editor.createDecorationsCollection([
      { range: latest.current.lineIndex.highlightRange(highlight), options: { inlineClassName: 'myInlineDecoration' } },
    ]);
    return () => frame.clear();
  }, [editor, highlight, path]);

  if (path === null) {
    return (
      <Flex align="center" justify="center" height="100%">
        <Text color="gray">No file selected</Text>
      </Flex>
    );
  }

  return (
    <Flex direction="column" height="100%" className="codeViewer">
      <div className="codeViewerArea">
        <div
          ref={hostRef}
          className="codeViewerEditor"
          data-testid="code-editor"
          data-link-mode={linkMode || undefined}
        />
        <Tooltip content={linkModeTooltip(linkMode, linkable)}>
          {/* A disabled button gets no pointer events; its holder shows the reason. */}
          <span
            className="linkModeHolder"
            tabIndex={linkable ? undefined : 0}
            aria-label={linkable ? undefined : linkModeTooltip(linkMode, linkable)}
          >
            <IconButton
              className="linkModeButton"
              size="3"
              variant="solid"
              aria-label={linkModeTooltip(linkMode, linkable)}
              aria-pressed={linkMode}
              disabled={!linkable}
              onClick={() => setLinkMode((on) => !on)}
            >
              {linkMode ? <X size={22} /> : <MousePointerClick size={22} />}
            </IconButton>
          </span>
        </Tooltip>
      </div>
      <Flex className="codeViewerStatus" justify="between" align="center" p="2">
        <Text color="gray" size="3" className="codeViewerPath">
          <ShortPath path={activeFilePath ?? ''} />
        </Text>
        <Tooltip content="Copy file path">
          <IconButton
            size="1"
            variant="soft"
            color="gray"
            aria-label="Copy file path"
            onClick={() => void copyText(activeFilePath ?? '')}
          >
            <Copy size={13} />
          </IconButton>
        </Tooltip>
      </Flex>
    </Flex>
  );
}

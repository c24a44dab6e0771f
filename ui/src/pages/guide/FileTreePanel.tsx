// FileTreePanel: the project's files as a virtualised list of 30 px rows.
// The root opens when the tree arrives, the folders above the selected file
// open when the selection changes, and the selected row is scrolled into view
// when the panel shows, when another file is shown and after each pick in the
// code view. The rows work as a tree from the keyboard: one row takes the Tab
// key, the arrows, Home and End move, Enter and Space act as a click. A
// render error stays inside this pane.
import { useCallback, useEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { Flex, Spinner, Text } from '@radix-ui/themes';
import { ChevronDown, ChevronRight, File, Folder } from 'lucide-react';
import { List, useListRef, type RowComponentProps } from 'react-window';
import type { FileNode } from '../../backend/messages';
import { PaneBoundary } from '../../frame/PaneBoundary';
import { useCurrentFileStore } from '../../stores/currentFileStore';
import { ancestorPaths, treeKeyAction, treeRows, withExpanded, type ExpandedState, type TreeRow } from './treeRows';

export const TREE_ROW_HEIGHT = 30;
const TREE_KEYS = new Set(['ArrowDown', 'ArrowUp', 'ArrowLeft', 'ArrowRight', 'Home', 'End', 'Enter', ' ']);

export interface FileTreePanelProps {
  node: FileNode | null | undefined;
  isLoading: boolean;
  selectedFile: string | null;
  lastUserClickedSymbol: string | null;
}

interface RowProps {
  rows: TreeRow[];
  expanded: ExpandedState;
  selectedFile: string | null;
  /** The row that takes the Tab key. */
  tabbablePath: string | null;
  onRowClick: (row: TreeRow) => void;
}

// Rows are plain elements: a scroll draws dozens of them in one frame.
function TreeRowView({
  index,
  style,
  rows,
  expanded,
  selectedFile,
  tabbablePath,
  onRowClick,
}: RowComponentProps<RowProps>) {
  const row = rows[index];
  const isOpen = expanded[row.path] === true;
  const Icon = row.type === 'directory' ? Folder : File;
  const Chevron = isOpen ? ChevronDown : ChevronRight;
  return (
    <div style={style}>
      <div
        className="FileFreeItem"
        data-selected={row.path === selectedFile || undefined}
        role="treeitem"
        aria-level={row.level + 1}
        aria-expanded={row.type === 'directory' ? isOpen : undefined}
        aria-selected={row.path === selectedFile}
        data-path={row.path}
        data-index={index}
        tabIndex={row.path === tabbablePath ? 0 : -1}
        title={row.path}
        style={{ marginLeft: 10 * row.level }}
        onClick={() => onRowClick(row)}
      >
        <span className="FileTreeChevron">
          {row.type === 'directory' && <Chevron size={14} strokeWidth={1} color="var(--gray-11)" />}
        </span>
        <Icon size={15} strokeWidth={1.5} color="var(--gray-11)" style={{ flexShrink: 0 }} />
        <span className="FileTreeName">{row.name}</span>
      </div>
    </div>
  );
}

export function FileTreePanel(props: FileTreePanelProps) {
  return (
    <PaneBoundary name="file tree">
      <FileTreePane {...props} />
    </PaneBoundary>
  );
}

function FileTreePane({ node, isLoading, selectedFile, lastUserClickedSymbol }: FileTreePanelProps) {
  const [expanded, setExpanded] = useState<ExpandedState>({});
  const [focusedPath, setFocusedPath] = useState<string | null>(null);
  const setPath = useCurrentFileStore((state) => state.setPath);
  const listRef = useListRef(null);

  // A new tree value opens its root and keeps every other entry; done while
  // rendering, so the first rows show in the same frame as the tree.
  const [shownNode, setShownNode] = useState<FileNode | null | undefined>(undefined);
  if (node !== shownNode) {
    setShownNode(node);
    if (node) setExpanded(withExpanded(expanded, [node.path]));
  }

  // A new selection opens the folders above it, also while rendering; only a
  // change of selection opens folders, not a new tree.
  const [openedFor, setOpenedFor] = useState<string | null>(null);
  if (selectedFile !== openedFor) {
    setOpenedFor(selectedFile);
    const chain = node && selectedFile !== null ? ancestorPaths(node, selectedFile) : null;
    if (chain) setExpanded((current) => withExpanded(current, chain));
  }

  const rows = useMemo(() => (node ? treeRows(node, expanded) : []), [node, expanded]);

  // The selected row comes into view when the panel shows, when another file
  // is shown (from the quick search or a link) and after each pick; "auto"
  // leaves a row already in view where it is.
  const rowsRef = useRef(rows);
  rowsRef.current = rows;
  useEffect(() => {
    const current = rowsRef.current;
    if (current.length === 0) return;
    const index = current.findIndex((row) => row.path === selectedFile);
    listRef.current?.scrollToRow({ index: Math.max(index, 0), align: 'auto', behavior: 'instant' });
  }, [selectedFile, lastUserClickedSymbol, isLoading, listRef]);

  const onRowClick = useCallback(
    (row: TreeRow) => {
      setFocusedPath(row.path);
      if (row.type === 'file') void setPath(row.path);
      setExpanded((current) => ({ ...current, [row.path]: !current[row.path] }));
    },
    [setPath],
  );

  // The row that takes the Tab key: the one last moved to, else the shown file, else the first.
  const tabbablePath =
    [focusedPath, selectedFile].find((path) => rows.some((row) => row.path === path)) ?? rows[0]?.path ?? null;

  // Moving to a row scrolls it into view, then focuses it once it is drawn
  // (the list draws only the rows in view).
  const focusRow = (index: number) => {
    const path = rows[index].path;
    setFocusedPath(path);
    listRef.current?.scrollToRow({ index, align: 'auto', behavior: 'instant' });
    let frames = 0;
    const tryFocus = () => {
      const element = listRef.current?.element?.querySelector<HTMLElement>(`[data-path="${CSS.escape(path)}"]`);
      if (element) element.focus({ preventScroll: true });
      else if (++frames < 10) requestAnimationFrame(tryFocus);
    };
    tryFocus();
  };

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.ctrlKey || event.metaKey || event.altKey) return;
    const from = (event.target as Element).closest<HTMLElement>('[data-index]');
    const index = from === null ? rows.findIndex((row) => row.path === tabbablePath) : Number(from.dataset.index);
    // The tree's keys never scroll the page or reach the page's own handling, even where they do nothing.
    if (TREE_KEYS.has(event.key)) event.preventDefault();
    const action = treeKeyAction(rows, expanded, index, event.key);
    if (action === null) return;
    if (action.kind === 'focus') focusRow(action.index);
    else if (action.kind === 'activate') onRowClick(rows[action.index]);
    else setExpanded((current) => ({ ...current, [action.path]: action.kind === 'expand' }));
  };

  const rowProps = useMemo(
    () => ({ rows, expanded, selectedFile, tabbablePath, onRowClick }),
    [rows, expanded, selectedFile, tabbablePath, onRowClick],
  );

  if (isLoading) {
    return (
      <Flex align="center" justify="center" height="100%">
        <Spinner size="3" style={{ width: 20, height: 20 }} />
      </Flex>
    );
  }
  if (node && node.children.length === 0) {
    return (
      <Flex align="start" justify="center" height="100%" pt="4">
        <Text color="gray" size="2">
          No files
        </Text>
      </Flex>
    );
  }
  return (
    <List
      className="FileTreeList"
      role="tree"
      aria-label="Project files"
      listRef={listRef}
      rowComponent={TreeRowView}
      rowCount={rows.length}
      rowHeight={TREE_ROW_HEIGHT}
      rowProps={rowProps}
      onKeyDown={onKeyDown}
      style={{ width: '100%', height: '100%', overflowX: 'hidden' }}
    />
  );
}

// FileTreePanel: the project's files as a virtualised list of 30 px rows.
// The root opens when the tree arrives, the folders above the selected file
// open when the selection changes, and the selected row is scrolled into view
// when the panel shows and after each pick in the code view.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { Flex, Spinner } from '@radix-ui/themes';
import { ChevronDown, ChevronRight, File, Folder } from 'lucide-react';
import { List, useListRef, type RowComponentProps } from 'react-window';
import type { FileNode } from '../../backend/messages';
import { useCurrentFileStore } from '../../stores/currentFileStore';
import { ancestorPaths, treeRows, withExpanded, type ExpandedState, type TreeRow } from './treeRows';

export const TREE_ROW_HEIGHT = 30;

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
  onRowClick: (row: TreeRow) => void;
}

// Rows are plain elements: a scroll draws dozens of them in one frame.
function TreeRowView({ index, style, rows, expanded, selectedFile, onRowClick }: RowComponentProps<RowProps>) {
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

export function FileTreePanel({ node, isLoading, selectedFile, lastUserClickedSymbol }: FileTreePanelProps) {
  const [expanded, setExpanded] = useState<ExpandedState>({});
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

  // The selected row comes into view when the panel shows and after each pick.
  const rowsRef = useRef(rows);
  rowsRef.current = rows;
  useEffect(() => {
    const current = rowsRef.current;
    if (current.length === 0) return;
    const index = current.findIndex((row) => row.path === selectedFile);
    listRef.current?.scrollToRow({ index: Math.max(index, 0), align: 'auto', behavior: 'instant' });
    // eslint-disable-next-line react-hooks/exhaustive-deps -- scrolls on a pick or when shown, not on every selection
  }, [lastUserClickedSymbol, isLoading, listRef]);

  const onRowClick = useCallback(
    (row: TreeRow) => {
      if (row.type === 'file') void setPath(row.path);
      setExpanded((current) => ({ ...current, [row.path]: !current[row.path] }));
    },
    [setPath],
  );

  const rowProps = useMemo(
    () => ({ rows, expanded, selectedFile, onRowClick }),
    [rows, expanded, selectedFile, onRowClick],
  );

  if (isLoading) {
    return (
      <Flex align="center" justify="center" height="100%">
        <Spinner size="3" style={{ width: 20, height: 20 }} />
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
      style={{ width: '100%', height: '100%', overflowX: 'hidden' }}
    />
  );
}

// The file tree as the flat list of rows the tree panel draws: a depth-first
// walk that enters a node's children only when its path is expanded, and the
// chain of folders to open so that a chosen file has a row.
import type { FileNode } from '../../backend/messages';

export interface TreeRow {
  path: string;
  name: string;
  level: number;
  /** "directory" when the node has children; an empty folder counts as a file. */
  type: 'directory' | 'file';
}

export type ExpandedState = Readonly<Record<string, boolean>>;

/** Rows of `root` and of every expanded node's children, each node before its children. */
export function treeRows(root: FileNode, expanded: ExpandedState): TreeRow[] {
  const rows: TreeRow[] = [];
  // An explicit stack: trees may be far deeper than the call stack allows.
  const stack: { node: FileNode; level: number }[] = [{ node: root, level: 0 }];
  while (stack.length > 0) {
    const { node, level } = stack.pop()!;
    const hasChildren = node.children.length > 0;
    rows.push({ path: node.path, name: node.name, level, type: hasChildren ? 'directory' : 'file' });
    if (hasChildren && expanded[node.path] === true) {
      for (let i = node.children.length - 1; i >= 0; i--) stack.push({ node: node.children[i], level: level + 1 });
    }
  }
  return rows;
}

/**
 * The paths of the nodes from `root` down to the first node (depth-first)
 * whose path is `path`, without that node; null when no node has that path.
 */
export function ancestorPaths(root: FileNode, path: string): string[] | null {
  const stack: { node: FileNode; chain: string[] }[] = [{ node: root, chain: [] }];
  while (stack.length > 0) {
    const { node, chain } = stack.pop()!;
    if (node.path === path) return chain;
    const below = [...chain, node.path];
    for (let i = node.children.length - 1; i >= 0; i--) stack.push({ node: node.children[i], chain: below });
  }
  return null;
}

/** `expanded` with every path of `paths` marked expanded. */
export function withExpanded(expanded: ExpandedState, paths: readonly string[]): ExpandedState {
  if (paths.every((path) => expanded[path] === true)) return expanded;
  const next: Record<string, boolean> = { ...expanded };
  for (const path of paths) next[path] = true;
  return next;
}

/** What a key pressed on a tree row does, as the tree pattern of the ARIA practices has it. */
export type TreeKeyAction =
  | { kind: 'focus'; index: number }
  | { kind: 'expand'; path: string }
  | { kind: 'collapse'; path: string }
  | { kind: 'activate'; index: number };

/**
 * The action for `key` pressed on `rows[index]`: Up and Down move by one row,
 * Home and End to the first and last; Right opens a closed folder or moves to
 * an open one's first child; Left closes an open folder or moves to the
 * parent; Enter and Space activate the row (as a click does). Null when the
 * key does nothing there.
 */
export function treeKeyAction(
  rows: readonly TreeRow[],
  expanded: ExpandedState,
  index: number,
  key: string,
): TreeKeyAction | null {
  const row = rows[index];
  if (row === undefined) return rows.length > 0 && isMoveKey(key) ? { kind: 'focus', index: 0 } : null;
  const open = row.type === 'directory' && expanded[row.path] === true;
  const focus = (to: number): TreeKeyAction | null =>
    to === index || to < 0 || to >= rows.length ? null : { kind: 'focus', index: to };
  switch (key) {
    case 'ArrowDown':
      return focus(index + 1);
    case 'ArrowUp':
      return focus(index - 1);
    case 'Home':
      return focus(0);
    case 'End':
      return focus(rows.length - 1);
    case 'ArrowRight':
      if (row.type !== 'directory') return null;
      if (!open) return { kind: 'expand', path: row.path };
      return rows[index + 1]?.level === row.level + 1 ? focus(index + 1) : null;
    case 'ArrowLeft': {
      if (open) return { kind: 'collapse', path: row.path };
      let parent = index - 1;
      while (parent >= 0 && rows[parent].level >= row.level) parent--;
      return parent >= 0 ? focus(parent) : null;
    }
    case 'Enter':
    case ' ':
      return { kind: 'activate', index };
    default:
      return null;
  }
}

function isMoveKey(key: string): boolean {
  return key === 'ArrowDown' || key === 'ArrowUp' || key === 'Home' || key === 'End';
}

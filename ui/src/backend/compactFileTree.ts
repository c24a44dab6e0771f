// The file tree in the compact form of `get_files`: every entry's name in
// tree order (a folder before its entries) and its depth (the root 0). It is
// a fifth of the text of the full form, and the tree read from it makes a
// node only when something first looks at it: a large project's first rows
// need the root's entries, not a hundred thousand objects.
import type { FileNode } from './messages';

export interface CompactFileTree {
  names: string[];
  depths: number[];
}

/** An entry's path and name. */
export interface FileEntry {
  path: string;
  name: string;
}

const MALFORMED = 'The file tree answer is not well formed';

class LazyFileTree {
  readonly root: FileNode;
  /** ends[i]: the index after the last entry below entry i. */
  private readonly ends: Int32Array;

  constructor(
    private readonly names: string[],
    private readonly depths: number[],
  ) {
    const count = names.length;
    if (count === 0 || depths.length !== count || depths[0] !== 0) throw new Error(MALFORMED);
    this.ends = new Int32Array(count);
    const open: number[] = [0];
    for (let i = 1; i < count; i++) {
      const depth = depths[i];
      if (!(Number.isInteger(depth) && depth >= 1 && depth <= open.length)) throw new Error(MALFORMED);
      while (open.length > depth) this.ends[open.pop()!] = i;
      open.push(i);
    }
    for (const index of open) this.ends[index] = count;
    this.root = this.node(0, names[0]);
  }

  private node(index: number, path: string): FileNode {
    // eslint-disable-next-line @typescript-eslint/no-this-alias -- the getter's own `this` is the node
    const tree = this;
    let children: FileNode[] | undefined;
    return {
      name: this.names[index],
      path,
      get children(): FileNode[] {
        return (children ??= tree.childrenOf(index, path));
      },
    };
  }

  private childrenOf(index: number, path: string): FileNode[] {
    const children: FileNode[] = [];
    for (let i = index + 1; i < this.ends[index]; i = this.ends[i]) {
      children.push(this.node(i, index === 0 ? this.names[i] : path + '/' + this.names[i]));
    }
    return children;
  }

  entries(): FileEntry[] {
    const entries: FileEntry[] = new Array<FileEntry>(this.names.length);
    // pathAt[d]: the path of the latest entry at depth d.
    const pathAt: string[] = [];
    for (let i = 0; i < this.names.length; i++) {
      const depth = this.depths[i];
      const name = this.names[i];
      const path = depth <= 1 ? name : pathAt[depth - 1] + '/' + name;
      pathAt[depth] = path;
      entries[i] = { path, name };
    }
    return entries;
  }
}

const treesByRoot = new WeakMap<FileNode, LazyFileTree>();

/** The tree of a compact answer: paths are the names below the root joined by "/", the root's path its name. */
export function readCompactFileTree(compact: CompactFileTree): FileNode {
  const tree = new LazyFileTree(compact.names, compact.depths);
  treesByRoot.set(tree.root, tree);
  return tree.root;
}

/** Every entry of a tree read by readCompactFileTree, in tree order, without making its nodes; undefined for another tree. */
export function compactTreeEntries(root: FileNode): FileEntry[] | undefined {
  return treesByRoot.get(root)?.entries();
}

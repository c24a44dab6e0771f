// The editor menus' rules read from the editor state: the block kind the
// formatting menu's select shows, and when each floating menu is shown.
import type { EditorState } from '@tiptap/pm/state';
import { NodeSelection } from '@tiptap/pm/state';

export type BlockKind = 'p' | 'h1' | 'h2' | 'h3' | 'h4' | 'h5' | 'h6';

export const BLOCK_KIND_ITEMS: { value: BlockKind; label: string }[] = [
  { value: 'p', label: 'Paragraph' },
  { value: 'h1', label: 'Heading 1' },
  { value: 'h2', label: 'Heading 2' },
  { value: 'h3', label: 'Heading 3' },
  { value: 'h4', label: 'Heading 4' },
  { value: 'h5', label: 'Heading 5' },
  { value: 'h6', label: 'Heading 6' },
];

/**
 * "p" when the whole selection lies in paragraphs, "h1" to "h6" when it lies
 * in headings of that one level, null for anything else (mixed kinds, or a
 * selection in other blocks such as code blocks).
 */
export function currentBlockKind(state: EditorState): BlockKind | null {
  const { from, to, $from } = state.selection;
  const blocks = [];
  if (from === to) blocks.push($from.parent);
  else {
    state.doc.nodesBetween(from, to, (node) => {
      if (node.isTextblock) blocks.push(node);
      return !node.isTextblock;
    });
  }
  if (blocks.length === 0) return null;
  if (blocks.every((block) => block.type.name === 'paragraph')) return 'p';
  for (let level = 1; level <= 6; level++) {
    if (blocks.every((block) => block.type.name === 'heading' && block.attrs.level === level))
      return `h${level}` as BlockKind;
  }
  return null;
}

/** Whether the selection is not empty and every piece of text in it carries a link (false when it holds no text). */
export function selectionAllLinked(state: EditorState): boolean {
  const { from, to, empty } = state.selection;
  const link = state.schema.marks.link;
  if (empty || link === undefined) return false;
  let sawText = false;
  let allLinked = true;
  state.doc.nodesBetween(from, to, (node) => {
    if (!node.isText) return allLinked;
    sawText = true;
    if (!link.isInSet(node.marks)) allLinked = false;
    return false;
  });
  return sawText && allLinked;
}

/** Whether a bare cursor lies inside one link's text, not at either end of it. */
export function cursorInsideLink(state: EditorState): boolean {
  const { empty, $from } = state.selection;
  const link = state.schema.marks.link;
  if (!empty || link === undefined) return false;
  const before = $from.nodeBefore && link.isInSet($from.nodeBefore.marks);
  const after = $from.nodeAfter && link.isInSet($from.nodeAfter.marks);
  return Boolean(before && after && before.eq(after));
}

/** The formatting menu: a non-empty selection that is not a selected symbol link and not all linked text. */
export function formattingMenuApplies(state: EditorState): boolean {
  const { selection } = state;
  if (selection.empty) return false;
  if (selection instanceof NodeSelection && selection.node.type.name === 'symbolLink') return false;
  // The same node held by a text selection, as a selection read back from the page can be.
  if (selection.to - selection.from === 1 && state.doc.nodeAt(selection.from)?.type.name === 'symbolLink') return false;
  return !selectionAllLinked(state);
}

/** The link menu: a cursor inside link text, or a selection whose text is all linked. */
export function linkMenuApplies(state: EditorState): boolean {
  return cursorInsideLink(state) || selectionAllLinked(state);
}

// The `symbolLink` node: an atomic inline link to a code symbol, read from and
// written to the HTML element `symbol-link`, shown as a clickable inline box.
// A click selects the node and hands its four attributes and its box to
// `onSymbolClick`. With a `LinkHealth`, a box whose symbol is not found has a
// warning look and says so in its tooltip; `retargetSymbolLink` points a link
// at another symbol. The `insertSymbolLink` command puts a new link in place
// of the selection.
import type { Editor } from '@tiptap/core';
import { mergeAttributes, Node } from '@tiptap/core';
import type { Node as ProseMirrorNode } from '@tiptap/pm/model';
import type { LinkHealth, LinkState, SymbolTarget } from './linkHealth';

/** A symbol link's attributes: the symbol's name, its file, and its identifier by the rules of `version`. */
export interface SymbolLinkAttributes extends SymbolTarget {
  name: string;
}

declare module '@tiptap/core' {
  interface Commands<ReturnType> {
    symbolLink: {
      /** Replaces the selection with a symbol link (one undoable change). */
      insertSymbolLink: (link: SymbolLinkAttributes) => ReturnType;
    };
  }
}

export type SymbolClickHandler = (path: string, id: string, name: string, version: string, box: HTMLElement) => void;

export interface SymbolLinkOptions {
  onSymbolClick: SymbolClickHandler;
  health: LinkHealth | null;
}

const BROKEN_LINK_CLASS = 'symbol-link-broken';

function brokenLinkTitle(name: string, path: string): string {
  return `Symbol "${name}" not found in ${path}`;
}

/** The target a symbol link's attributes name. */
function targetOf(attrs: Record<string, unknown>): SymbolTarget {
  return { path: String(attrs.path ?? ''), id: String(attrs.id ?? ''), version: String(attrs.version ?? '') };
}

function showState(box: HTMLElement, attrs: Record<string, unknown>, state: LinkState): void {
  const broken = state === 'missing';
  box.classList.toggle(BROKEN_LINK_CLASS, broken);
  if (broken) box.title = brokenLinkTitle(String(attrs.name ?? ''), String(attrs.path ?? ''));
  else box.removeAttribute('title');
}

/** Where the symbol link shown by `box` is in the editor's document, or null when it is gone. */
export function symbolLinkPosition(editor: Editor, box: HTMLElement): number | null {
  if (editor.isDestroyed) return null;
  let found: number | null = null;
  editor.state.doc.descendants((node, pos) => {
    if (found !== null) return false;
    if (node.type.name === 'symbolLink' && editor.view.nodeDOM(pos) === box) found = pos;
    return !node.isInline;
  });
  return found;
}

/**
 * Points the symbol link shown by `box` at `target`, keeping its text, as one
 * undoable change, and selects it. False when the link is no longer in the document.
 */
export function retargetSymbolLink(editor: Editor, box: HTMLElement, target: SymbolTarget): boolean {
  const pos = symbolLinkPosition(editor, box);
  if (pos === null) return false;
  return editor
    .chain()
    .command(({ tr }) => {
      tr.setNodeMarkup(pos, undefined, { ...tr.doc.nodeAt(pos)!.attrs, ...target });
      return true;
    })
    .setNodeSelection(pos)
    .run();
}

const ATTRIBUTE_NAMES = ['name', 'path', 'id', 'version'] as const;

const sameAttributes = (a: ProseMirrorNode, b: ProseMirrorNode) =>
  ATTRIBUTE_NAMES.every((name) => a.attrs[name] === b.attrs[name]);

function textAttribute(name: string) {
  return {
    default: '',
    parseHTML: (element: HTMLElement) => element.getAttribute(name) ?? '',
    renderHTML: (attributes: Record<string, unknown>) => ({ [name]: String(attributes[name] ?? '') }),
  };
}

export const SymbolLink = Node.create<SymbolLinkOptions>({
  name: 'symbolLink',
  group: 'inline',
  inline: true,
  atom: true,
  selectable: true,
  draggable: false,

  addOptions() {
    return { onSymbolClick: () => {}, health: null };
  },

  addAttributes() {
    return Object.fromEntries(ATTRIBUTE_NAMES.map((name) => [name, textAttribute(name)]));
  },

  parseHTML() {
    return [{ tag: 'symbol-link' }];
  },

  renderHTML({ HTMLAttributes }) {
    return ['symbol-link', mergeAttributes(HTMLAttributes)];
  },

  renderText({ node }) {
    return String(node.attrs.name ?? '');
  },

  addCommands() {
    return {
      insertSymbolLink:
        ({ name, path, id, version }) =>
        ({ tr, commands }) =>
          commands.insertContentAt(
            { from: tr.selection.from, to: tr.selection.to },
            { type: this.name, attrs: { name, path, id, version } },
          ),
    };
  },

  addNodeView() {
    return ({ node, getPos, editor }) => {
      const { health } = this.options;
      let current: ProseMirrorNode = node;
      const dom = document.createElement('span');
      dom.className = 'editor-highlight symbol-link';
      const content = document.createElement('span');
      content.className = 'content editor-highlight';
      content.textContent = String(node.attrs.name ?? '');
      dom.append(content);
      const watch = (watched: ProseMirrorNode) =>
        health?.watch(targetOf(watched.attrs), (state) => showState(dom, watched.attrs, state)) ?? (() => {});
      let unwatch = watch(node);
      dom.addEventListener('click', (event) => {
        event.preventDefault();
        const pos = getPos();
        if (typeof pos === 'number') editor.commands.setNodeSelection(pos);
        const { path, id, name, version } = current.attrs as Record<string, string>;
        this.options.onSymbolClick(path, id, name, version, dom);
      });
      return {
        dom,
        update(updated) {
          if (updated.type !== current.type) return false;
          const previous = current;
          current = updated;
          content.textContent = String(updated.attrs.name ?? '');
          if (!sameAttributes(previous, updated)) {
            unwatch();
            unwatch = watch(updated);
          }
          return true;
        },
        destroy: () => unwatch(),
        ignoreMutation: () => true,
        stopEvent: (event) => event.type === 'click',
      };
    };
  },
});

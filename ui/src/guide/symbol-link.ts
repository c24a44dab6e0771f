// The `symbolLink` node: an atomic inline link to a code symbol, read from and
// written to the HTML element `symbol-link`, shown as a clickable inline box.
// A click selects the node and hands its four attributes to `onSymbolClick`.
import { mergeAttributes, Node } from '@tiptap/core';
import type { Node as ProseMirrorNode } from '@tiptap/pm/model';

export type SymbolClickHandler = (path: string, id: string, name: string, version: string) => void;

export interface SymbolLinkOptions {
  onSymbolClick: SymbolClickHandler;
}

const ATTRIBUTE_NAMES = ['name', 'path', 'id', 'version'] as const;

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
    return { onSymbolClick: () => {} };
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

  addNodeView() {
    return ({ node, getPos, editor }) => {
      let current: ProseMirrorNode = node;
      const dom = document.createElement('span');
      dom.className = 'editor-highlight symbol-link';
      const content = document.createElement('span');
      content.className = 'content editor-highlight';
      content.textContent = String(node.attrs.name ?? '');
      dom.append(content);
      dom.addEventListener('click', (event) => {
        event.preventDefault();
        const pos = getPos();
        if (typeof pos === 'number') editor.commands.setNodeSelection(pos);
        const { path, id, name, version } = current.attrs as Record<string, string>;
        this.options.onSymbolClick(path, id, name, version);
      });
      return {
        dom,
        update(updated) {
          if (updated.type !== current.type) return false;
          current = updated;
          content.textContent = String(updated.attrs.name ?? '');
          return true;
        },
        ignoreMutation: () => true,
        stopEvent: (event) => event.type === 'click',
      };
    };
  },
});

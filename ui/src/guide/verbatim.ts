// Nodes for markdown the editor has no node of its own for (tables, images,
// raw HTML, footnotes, reference links): atoms that show their source
// read-only and carry it unchanged back into the file.
import { Node } from '@tiptap/core';
import { VERBATIM_BLOCK, VERBATIM_INLINE } from './document';

const sourceAttribute = {
  source: {
    default: '',
    parseHTML: (element: HTMLElement) => element.textContent ?? '',
    renderHTML: () => ({}),
  },
};

export const VerbatimBlock = Node.create({
  name: VERBATIM_BLOCK,
  group: 'block',
  atom: true,
  selectable: true,

  addAttributes() {
    return sourceAttribute;
  },

  parseHTML() {
    return [{ tag: 'pre[data-verbatim="block"]' }];
  },

  renderHTML({ node }) {
    return ['pre', { 'data-verbatim': 'block', class: 'verbatim', contenteditable: 'false' }, String(node.attrs.source)];
  },

  renderText({ node }) {
    return String(node.attrs.source);
  },
});

export const VerbatimInline = Node.create({
  name: VERBATIM_INLINE,
  group: 'inline',
  inline: true,
  atom: true,
  selectable: true,

  addAttributes() {
    return sourceAttribute;
  },

  parseHTML() {
    return [{ tag: 'span[data-verbatim="inline"]' }];
  },

  renderHTML({ node }) {
    return ['span', { 'data-verbatim': 'inline', class: 'verbatim', contenteditable: 'false' }, String(node.attrs.source)];
  },

  renderText({ node }) {
    return String(node.attrs.source);
  },
});

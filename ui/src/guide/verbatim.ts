// Nodes for markdown the editor has no node of its own for (tables, images,
// raw HTML, footnotes, reference links): atoms that show their source
// read-only and carry it unchanged back into the file.
import { Node } from '@tiptap/core';
import { VERBATIM_BLOCK, VERBATIM_INLINE } from '../guide-format/document';

function verbatimNode(name: string, inline: boolean) {
  const tag = inline ? 'span' : 'pre';
  const kind = inline ? 'inline' : 'block';
  return Node.create({
    name,
    group: inline ? 'inline' : 'block',
    inline,
    atom: true,
    selectable: true,

    addAttributes() {
      return {
        source: {
          default: '',
          parseHTML: (element: HTMLElement) => element.textContent ?? '',
          renderHTML: () => ({}),
        },
      };
    },

    parseHTML() {
      return [{ tag: `${tag}[data-verbatim="${kind}"]` }];
    },

    renderHTML({ node }) {
      return [tag, { 'data-verbatim': kind, class: 'verbatim', contenteditable: 'false' }, String(node.attrs.source)];
    },

    renderText({ node }) {
      return String(node.attrs.source);
    },
  });
}

export const VerbatimBlock = verbatimNode(VERBATIM_BLOCK, false);
export const VerbatimInline = verbatimNode(VERBATIM_INLINE, true);

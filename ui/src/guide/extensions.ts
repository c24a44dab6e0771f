// The guide editor's schema and settings as editor extensions: the editor
// component's kit (marks in the order link, bold, code, italic, strike), the
// link behaviour, the placeholder, `symbolLink` and the verbatim nodes.
import type { AnyExtension } from '@tiptap/core';
import { Extension } from '@tiptap/core';
import { Plugin, PluginKey } from '@tiptap/pm/state';
import type { Schema } from '@tiptap/pm/model';
import { Placeholder } from '@tiptap/extensions';
import StarterKit from '@tiptap/starter-kit';
import type { DocNode } from '../guide-format/document';
import type { LinkHealth } from './linkHealth';
import { VERBATIM_BLOCK } from '../guide-format/document';
import { readGuide } from '../guide-format/format';
import type { SymbolClickHandler } from './symbolLink';
import { SymbolLink } from './symbolLink';
import { VerbatimBlock, VerbatimInline } from './verbatim';

export const PLACEHOLDER_TEXT = 'Start typing here...';

/** Keeps a read-only guide's document as it was, whatever command is run on the editor. */
const FrozenDocument = Extension.create({
  name: 'frozenDocument',
  addProseMirrorPlugins() {
    return [
      new Plugin({ key: new PluginKey('frozenDocument'), filterTransaction: (transaction) => !transaction.docChanged }),
    ];
  },
});

export interface GuideExtensionOptions {
  onSymbolClick: SymbolClickHandler;
  /** Gives symbol links whose symbol is not found their warning look. */
  health?: LinkHealth | null;
  readOnly?: boolean;
}

export function guideExtensions(options: GuideExtensionOptions): AnyExtension[] {
  const extensions: AnyExtension[] = [
    StarterKit.configure({
      underline: false,
      trailingNode: false,
      heading: { levels: [1, 2, 3, 4, 5, 6] },
      link: {
        openOnClick: false,
        autolink: false,
        linkOnPaste: true,
        defaultProtocol: 'https',
        HTMLAttributes: { target: null, rel: 'noopener noreferrer nofollow', class: null },
      },
    }),
    Placeholder.configure({ placeholder: PLACEHOLDER_TEXT }),
    SymbolLink.configure({ onSymbolClick: options.onSymbolClick, health: options.health ?? null }),
    VerbatimBlock,
    VerbatimInline,
  ];
  if (options.readOnly) extensions.push(FrozenDocument);
  return extensions;
}

export interface OpenedGuide {
  doc: DocNode;
  /** Why the guide is shown read-only, or null when it can be edited. */
  readOnlyMessage: string | null;
}

/** Why the schema cannot hold `doc`, or null when it can. */
function refusalOf(schema: Schema, doc: DocNode): string | null {
  try {
    const node = schema.nodeFromJSON(doc);
    let refusal: string | null = null;
    node.descendants((child) => {
      if (refusal === null && !child.isLeaf && !child.type.validContent(child.content))
        refusal = 'The editor cannot hold a ' + child.type.name + ' with this content';
      return refusal === null;
    });
    return refusal;
  } catch (error) {
    return error instanceof Error ? error.message : String(error);
  }
}

/**
 * The document the editor opens a guide with. A guide that cannot be read, or
 * that would not save back faithfully, is shown as its unchanged source and
 * marked read-only with the reason.
 */
export function openGuide(schema: Schema, text: string): OpenedGuide {
  const reading = readGuide(text);
  const refusal = reading.ok ? refusalOf(schema, reading.doc) : reading.message;
  if (reading.ok && refusal === null) return { doc: reading.doc, readOnlyMessage: null };
  const source: DocNode[] = text.length > 0 ? [{ type: VERBATIM_BLOCK, attrs: { source: text } }] : [];
  return { doc: { type: 'doc', content: source }, readOnlyMessage: refusal };
}

// Guide pages of the static site export: a guide's markdown as a sanitised
// HTML fragment. Symbol links point to the code pages the caller names, links
// to other guides point to their pages, and raw HTML shows as the text it is.
// Pure TypeScript with no DOM, like the reader: it runs in JavaScriptCore too.
import type { Element, ElementContent, Text } from 'hast';
import { sanitize, defaultSchema } from 'hast-util-sanitize';
import type { Schema } from 'hast-util-sanitize';
import { toHtml } from 'hast-util-to-html';
import type { Html, Image, ImageReference, Link, LinkReference, Parents, Root } from 'mdast';
import { defaultHandlers, toHast } from 'mdast-util-to-hast';
import type { Handlers, State } from 'mdast-util-to-hast';
import { SYMBOL_TARGET_PREFIX } from './document';
import { GuideReadError, linkDefinitions, parseMarkdown } from './reader';

/** Where a symbol link leads on the site; `href` is null for a link whose symbol was not found. */
export interface SiteLinkTarget {
  href: string | null;
  title: string;
}

/** A guide as HTML with the relative image addresses it uses, or why it cannot be read. */
export type SiteRendering = { ok: true; html: string; images: string[] } | { ok: false; message: string };

const SYMBOL_LINK_CLASS = 'symbol-link';
const BROKEN_LINK_CLASS = 'broken';
const BROKEN_LINK_TITLE = 'Broken link';

const FOOTNOTE_BACKREF_CLASS = 'data-footnote-backref';

/**
 * GitHub's rules plus the classes of symbol links. The ids `toHast` makes
 * from a guide's text (footnote names) come out prefixed already, as do the
 * links to them, and raw HTML never becomes markup: a second prefix would
 * only break the footnote links.
 */
const SCHEMA: Schema = {
  clobberPrefix: '',
  attributes: {
    ...defaultSchema.attributes,
    a: [
      ['className', FOOTNOTE_BACKREF_CLASS, SYMBOL_LINK_CLASS],
      ...(defaultSchema.attributes?.a ?? []).filter((entry) => !Array.isArray(entry) || entry[0] !== 'className'),
    ],
    span: [['className', SYMBOL_LINK_CLASS, BROKEN_LINK_CLASS]],
  },
};

/** Containers whose children are blocks: raw HTML there is a block of its own. */
const FLOW_PARENTS = new Set<string>(['root', 'blockquote', 'listItem', 'footnoteDefinition']);

const SCHEME = /^[a-z][a-z\d+.-]*:/i;
const GUIDE_FILE = /\.md$/i;

/** An address relative to the guide's own: no scheme, not from the site root, not only a fragment. */
function isRelative(url: string): boolean {
  return url !== '' && !SCHEME.test(url) && !url.startsWith('/') && !url.startsWith('#');
}

/** The part of a relative address before its query or fragment. */
function pathPart(url: string): string {
  const end = url.search(/[?#]/);
  return end < 0 ? url : url.slice(0, end);
}

/** A link to another guide leads to that guide's page. */
function sitePageUrl(url: string): string {
  if (!isRelative(url)) return url;
  const path = pathPart(url);
  return GUIDE_FILE.test(path) ? path.slice(0, -'.md'.length) + '.html' + url.slice(path.length) : url;
}

function decodedPath(url: string): string {
  const path = pathPart(url);
  try {
    return decodeURIComponent(path);
  } catch {
    // A stray `%` is a character of the file name.
    return path;
  }
}

/**
 * Renders a guide for the static site. `targets` gives, by full symbol-link
 * target (`quorvels||VERSION||PATH||ID`), where each symbol link leads; a
 * target missing from it renders as a broken link. The export renders only
 * guides the editor opens, as it has just read them (`readGuide`), so this
 * does not read them again; a guide nested too deeply is refused here too.
 */
export function renderGuideHtml(text: string, targets: Record<string, SiteLinkTarget>): SiteRendering {
  let root: Root;
  try {
    root = parseMarkdown(text);
  } catch (error) {
    if (error instanceof GuideReadError) return { ok: false, message: error.message };
    throw error;
  }
  // A link's destination may be the label of a definition, as the writer numbers them.
  const definitions = linkDefinitions(root);
  const images = new Set<string>();

  function symbolLink(state: State, node: Link | LinkReference, url: string): Element {
    const target: SiteLinkTarget | undefined = targets[url];
    const children = state.all(node);
    if (target !== undefined && target.href !== null)
      return {
        type: 'element',
        tagName: 'a',
        properties: { className: [SYMBOL_LINK_CLASS], href: target.href, title: target.title },
        children,
      };
    return {
      type: 'element',
      tagName: 'span',
      properties: { className: [SYMBOL_LINK_CLASS, BROKEN_LINK_CLASS], title: target?.title || BROKEN_LINK_TITLE },
      children,
    };
  }

  function link(state: State, node: Link | LinkReference, url: string, title: string | null | undefined) {
    if (url.startsWith(SYMBOL_TARGET_PREFIX)) return symbolLink(state, node, url);
    const resolved: Link = { type: 'link', url: sitePageUrl(url), title, children: node.children };
    return defaultHandlers.link(state, resolved);
  }

  function noteImage(url: string): void {
    if (isRelative(url) && pathPart(url) !== '') images.add(decodedPath(url));
  }

  const handlers: Handlers = {
    html(_state: State, node: Html, parent: Parents | undefined): ElementContent {
      const source: Text = { type: 'text', value: node.value };
      return parent !== undefined && FLOW_PARENTS.has(parent.type)
        ? { type: 'element', tagName: 'p', properties: {}, children: [source] }
        : source;
    },
    link: (state: State, node: Link) => link(state, node, definitions.get(node.url) ?? node.url, node.title),
    linkReference(state: State, node: LinkReference) {
      const definition = state.definitionById.get(node.identifier.toUpperCase());
      if (definition === undefined) return defaultHandlers.linkReference(state, node);
      return link(state, node, definition.url, definition.title);
    },
    image(state: State, node: Image) {
      noteImage(node.url);
      return defaultHandlers.image(state, node);
    },
    imageReference(state: State, node: ImageReference) {
      const definition = state.definitionById.get(node.identifier.toUpperCase());
      if (definition !== undefined) noteImage(definition.url);
      return defaultHandlers.imageReference(state, node);
    },
  };

  const tree = sanitize(toHast(root, { handlers }), SCHEMA);
  return { ok: true, html: toHtml(tree), images: [...images] };
}

// The guide reader as a classic script for the command line (`quorvel check`
// and the static site export): bundled into one IIFE (vite.reader.config.ts)
// and run in JavaScriptCore, so the command line reads and renders guides with
// exactly the code the editor uses. Text in, JSON text out.
import type { DocNode } from './document';
import { readGuide } from './format';
import { renderGuideHtml } from './siteRenderer';

export interface ReadLink {
  name: string;
  version: string;
  path: string;
  id: string;
}

export type LinksReading = { ok: true; links: ReadLink[] } | { ok: false; message: string };

function collectLinks(node: DocNode, out: ReadLink[]): void {
  if (node.type === 'symbolLink') {
    const attrs = node.attrs ?? {};
    out.push({
      name: String(attrs.name ?? ''),
      version: String(attrs.version ?? ''),
      path: String(attrs.path ?? ''),
      id: String(attrs.id ?? ''),
    });
  }
  for (const child of node.content ?? []) collectLinks(child, out);
}

/** The symbol links of a guide in document order, or why it cannot be read. */
export function readGuideLinks(text: string): LinksReading {
  const reading = readGuide(text);
  if (!reading.ok) return { ok: false, message: reading.message };
  const links: ReadLink[] = [];
  collectLinks(reading.doc, links);
  return { ok: true, links };
}

const script = globalThis as {
  quorvelReadGuideLinks?: (text: string) => string;
  quorvelRenderGuide?: (text: string, targetsJson: string) => string;
};
script.quorvelReadGuideLinks = (text) => JSON.stringify(readGuideLinks(text));
/** `targetsJson`: an object of `SiteLinkTarget`s by symbol-link target; the answer is a `SiteRendering`. */
script.quorvelRenderGuide = (text, targetsJson) => JSON.stringify(renderGuideHtml(text, JSON.parse(targetsJson)));

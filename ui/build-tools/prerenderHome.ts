// Build step that writes the home screen, rendered by src/prerenderHome.tsx,
// into the built index.html, so that the window's first paint is the home
// screen rather than an empty page waiting for the scripts. The module is
// loaded through a server-side Vite instance; the addresses of the files it
// imports (images) are then replaced by those of the built files, and an
// address left unreplaced fails the build rather than ship a broken image.
// The server optimises no dependencies and keeps its cache in a temporary
// folder removed afterwards, so the build writes nothing into node_modules.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createServer, type Plugin, type Rollup } from 'vite';
import react from '@vitejs/plugin-react';

const ROOT_ELEMENT = '<div id="root"></div>';

/** `markup` with each source address ("/src/…") replaced by its built file's; throws on one without. */
export function withBuiltAddresses(markup: string, builtFiles: Map<string, string>): string {
  return markup.replace(/"\/(src\/[^"]+)"/g, (_whole, source: string) => {
    const built = builtFiles.get(source);
    if (built === undefined) {
      throw new Error(`the prerendered home screen names ${source}, which the build has not written`);
    }
    return `"/${built}"`;
  });
}

/** `html` with `markup` inside its root element; throws when the page has no empty root element. */
export function withPrerender(html: string, markup: string): string {
  if (!html.includes(ROOT_ELEMENT)) throw new Error(`index.html has no ${ROOT_ELEMENT} to prerender into`);
  return html.replace(ROOT_ELEMENT, `<div id="root">${markup}</div>`);
}

/** The built file of each source file that the bundle holds as an asset, by its path from the page's folder. */
function builtAssets(bundle: Rollup.OutputBundle): Map<string, string> {
  const files = new Map<string, string>();
  for (const file of Object.values(bundle)) {
    if (file.type !== 'asset') continue;
    for (const original of file.originalFileNames) files.set(original, file.fileName);
  }
  return files;
}

export function prerenderHome(): Plugin {
  let root = process.cwd();
  return {
    name: 'quorvel-prerender-home',
    apply: 'build',
    configResolved(config) {
      root = config.root;
    },
    transformIndexHtml: {
      order: 'post',
      async handler(html, context) {
        if (!context.bundle) return html;
        const cacheDir = mkdtempSync(join(tmpdir(), 'quorvel-prerender-'));
        const server = await createServer({
          configFile: false,
          root,
          cacheDir,
          optimizeDeps: { noDiscovery: true, include: [] },
          plugins: [react()],
          logLevel: 'error',
          appType: 'custom',
          server: { middlewareMode: true, hmr: false, ws: false },
          // Imported images keep their own address, mapped to the built file below.
          build: { assetsInlineLimit: 0 },
        });
        try {
          const { renderHome } = (await server.ssrLoadModule('/src/prerenderHome.tsx')) as { renderHome: () => string };
          return withPrerender(html, withBuiltAddresses(renderHome(), builtAssets(context.bundle)));
        } finally {
          await server.close();
          rmSync(cacheDir, { recursive: true, force: true });
        }
      },
    },
  };
}

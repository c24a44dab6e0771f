// Builds src/guide-format/readerScript.ts as one classic script (an IIFE) for
// JavaScriptCore. The `worker`/`default` conditions pick the entries of
// packages that do not need a DOM (the browser entry of
// decode-named-character-reference calls `document`).
import { defineConfig } from 'vite';
import { parserRewrites } from './build-tools/parserRewrites.ts';

export default defineConfig({
  plugins: [parserRewrites()],
  resolve: { conditions: ['worker', 'import', 'default'], mainFields: ['module', 'main'] },
  build: {
    target: 'es2022',
    emptyOutDir: true,
    lib: {
      entry: 'src/guide-format/readerScript.ts',
      formats: ['iife'],
      name: 'quorvelGuideReader',
      fileName: () => 'guide-reader.js',
    },
  },
});

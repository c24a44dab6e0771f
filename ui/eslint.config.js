// ESLint for the user interface, its end-to-end tests, benchmarks and build
// tools (run by scripts/lint.sh and `npm run lint`), and the layer check of
// src/: which folder may import which. Formatting is Prettier's job
// (.prettierrc.yaml); eslint-config-prettier turns off the rules it owns.
import js from '@eslint/js';
import tseslint from 'typescript-eslint';
import reactHooks from 'eslint-plugin-react-hooks';
import prettier from 'eslint-config-prettier';
import globals from 'globals';

/**
 * The layers of src/: each folder and the folders it builds on, as in the
 * C++ build's cmake/layers.cmake. A layer may import a folder it builds on,
 * directly or through its dependencies, and nothing else of src/; App.tsx and
 * main.tsx at the top of src/ may import everything, and no layer imports them.
 */
export const UI_LAYERS = {
  'guide-format': [],
  backend: [],
  stores: ['backend'],
  frame: ['backend'],
  'code-view': ['stores', 'frame'],
  guide: ['guide-format', 'frame'],
  pages: ['code-view', 'guide'],
};

/** The packages the guide file format may use: it also runs outside the browser, in `quorvel check` and the site export. */
const GUIDE_FORMAT_PACKAGES = [
  'hast',
  'hast-util-sanitize',
  'hast-util-to-html',
  'mdast',
  'mdast-util-from-markdown',
  'mdast-util-gfm',
  'mdast-util-to-hast',
  'micromark-extension-gfm',
];

/** Every layer `layer` builds on, directly or not; throws on a cycle. */
export function layersBelow(graph, layer, path = []) {
  if (path.includes(layer)) throw new Error(`the layers of src/ form a cycle: ${[...path, layer].join(' -> ')}`);
  if (!(layer in graph)) throw new Error(`unknown layer ${layer} (built on by ${path.at(-1)})`);
  const found = new Set();
  for (const dep of graph[layer]) {
    found.add(dep);
    for (const below of layersBelow(graph, dep, [...path, layer])) found.add(below);
  }
  return found;
}

const escapeRegex = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

/**
 * `no-restricted-imports` settings per layer and folder depth: a relative
 * import that leaves the layer is matched by where it lands in src/.
 */
export function layerRules(graph, maxDepth = 4) {
  const configs = [];
  for (const layer of Object.keys(graph)) {
    const allowed = layersBelow(graph, layer);
    const forbidden = Object.keys(graph).filter((other) => other !== layer && !allowed.has(other));
    const builds = allowed.size > 0 ? `builds only on ${[...allowed].sort().join(', ')}` : 'builds on no other folder';
    for (let depth = 1; depth <= maxDepth; depth++) {
      const up = escapeRegex('../'.repeat(depth));
      const patterns = [
        {
          regex: `^${up}(?:${[...forbidden, 'App', 'main'].map(escapeRegex).join('|')})(?:[/.]|$)`,
          message: `src/${layer} ${builds} (the layers in eslint.config.js).`,
        },
      ];
      configs.push({
        files: [`src/${layer}/${'*/'.repeat(depth - 1)}*.{ts,tsx}`],
        rules: { 'no-restricted-imports': ['error', { patterns }] },
      });
      if (layer === 'guide-format' && depth === 1) {
        // Besides its own files, only the markdown packages (tests may use their tools).
        const packages = GUIDE_FORMAT_PACKAGES.map(escapeRegex).join('|');
        patterns.push({
          regex: `^(?!\\./|(?:${packages})(?:/|$))`,
          message:
            'src/guide-format uses only the markdown packages: it also runs in JavaScriptCore for `quorvel check`.',
        });
        configs.at(-1).ignores = ['**/*.test.ts'];
        configs.push({
          files: [`src/${layer}/*.test.ts`],
          rules: { 'no-restricted-imports': ['error', { patterns: patterns.slice(0, 1) }] },
        });
      }
    }
  }
  return configs;
}

export default tseslint.config(
  { ignores: ['dist/'] },
  js.configs.recommended,
  tseslint.configs.recommended,
  {
    files: ['src/**/*.{ts,tsx}'],
    languageOptions: { globals: globals.browser },
    plugins: { 'react-hooks': reactHooks },
    rules: {
      ...reactHooks.configs.recommended.rules,
      // Written while rendering on purpose: the latest callbacks and texts for
      // long-lived editor and key handlers. The rule prepares components for
      // the React Compiler, which this app does not use.
      'react-hooks/refs': 'off',
    },
  },
  {
    files: ['e2e/**/*.ts', 'bench/**/*.ts', 'build-tools/**/*.ts', '*.{js,ts}'],
    languageOptions: { globals: globals.node },
  },
  ...layerRules(UI_LAYERS),
  prettier,
);

// The layer check of src/ (no-restricted-imports in eslint.config.js): ESLint
// runs on small sources placed in each layer, and an import that leaves a
// layer for a folder it does not build on must fail, as must a cycle in the
// declared graph.
import { fileURLToPath } from 'node:url';
import { ESLint } from 'eslint';
import { describe, expect, it } from 'vitest';
import { layersBelow, UI_LAYERS } from '../eslint.config.js';

const uiDir = fileURLToPath(new URL('..', import.meta.url));
const eslint = new ESLint({ cwd: uiDir });

/** The no-restricted-imports messages for `source` placed at `file` (relative to ui/). */
async function layerErrors(file: string, source: string): Promise<string[]> {
  const [result] = await eslint.lintText(source + '\n', { filePath: file });
  return result.messages.filter((m) => m.ruleId === 'no-restricted-imports').map((m) => m.message);
}

describe('the layer check of src/', () => {
  // [file, source, whether it crosses a boundary]
  const cases: [string, string, boolean][] = [
    ['src/guide-format/fixture.ts', "import { GuideEditor } from '../guide/GuideEditor';", true],
    ['src/guide-format/fixture.ts', "import type { Editor } from '@tiptap/core';", true],
    ['src/guide-format/fixture.ts', "import { useState } from 'react';", true],
    ['src/guide-format/fixture.ts', "import { backendClient } from '../backend/client';", true],
    ['src/guide-format/fixture.ts', "import logo from '../assets/logo.svg';", true],
    ['src/guide-format/fixture.ts', "import { readGuide } from './format';", false],
    ['src/guide-format/fixture.ts', "import { gfmFromMarkdown } from 'mdast-util-gfm';", false],
    ['src/guide-format/fixture.test.ts', "import { it } from 'vitest';", false],
    ['src/guide-format/fixture.test.ts', "import { GuideEditor } from '../guide/GuideEditor';", true],
    ['src/backend/fixture.ts', "import { useCurrentFileStore } from '../stores/currentFileStore';", true],
    ['src/backend/fixture.ts', "import type { DocNode } from '../guide-format/document';", true],
    ['src/stores/fixture.ts', "import { toastBus } from '../frame/toastBus';", true],
    ['src/stores/fixture.ts', "import { backendClient } from '../backend/client';", false],
    ['src/frame/fixture.ts', "export { HomeScreen } from '../pages/home/HomeScreen';", true],
    ['src/frame/fixture.ts', "import { App } from '../App';", true],
    ['src/code-view/fixture.ts', "import { GuideEditor } from '../guide/GuideEditor';", true],
    ['src/code-view/fixture.ts', "import { useCurrentFileStore } from '../stores/currentFileStore';", false],
    ['src/guide/menus/fixture.tsx', "import { useCurrentFileStore } from '../../stores/currentFileStore';", true],
    ['src/guide/menus/fixture.tsx', "import { CodeViewer } from '../../code-view/CodeViewer';", true],
    ['src/guide/menus/fixture.tsx', "import { backendClient } from '../../backend/client';", false],
    ['src/guide/menus/fixture.tsx', "import { GuideEditor } from '../GuideEditor';", false],
    ['src/guide/fixture.ts', "import { readGuide } from '../guide-format/format';", false],
    ['src/pages/guide/search/fixture.tsx', "import { GuideEditor } from '../../../guide/GuideEditor';", false],
    ['src/pages/guide/fixture.tsx', "import { App } from '../../App';", true],
    ['src/main.tsx', "import { GuidePage } from './pages/guide/GuidePage';", false],
  ];

  it.each(cases)('%s: %s', async (file, source, crosses) => {
    const errors = await layerErrors(file, source);
    expect(errors.length > 0).toBe(crosses);
  });

  it('names the layer and what it builds on', async () => {
    const [message] = await layerErrors('src/stores/fixture.ts', "import { toastBus } from '../frame/toastBus';");
    expect(message).toContain('src/stores builds only on backend');
  });

  it('declares a graph without cycles, and finds one when there is', () => {
    for (const layer of Object.keys(UI_LAYERS)) expect(layersBelow(UI_LAYERS, layer).has(layer)).toBe(false);
    expect([...layersBelow(UI_LAYERS, 'pages')].sort()).toEqual(
      ['backend', 'code-view', 'frame', 'guide', 'guide-format', 'stores'].sort(),
    );
    const cyclic = { low: ['high'], mid: ['low'], high: ['mid'] };
    expect(() => layersBelow(cyclic, 'high')).toThrow('form a cycle: high -> mid -> low -> high');
  });
});

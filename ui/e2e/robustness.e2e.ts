// The guide page's robustness through the real window: a typed hyphen in the
// quick search, a pane that fails to render (the rest keeps working and the
// guide still saves), the page shortcuts while the code view has the focus,
// the file tree from the keyboard, and the disabled link button's tooltip.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  Browser,
  Fixtures,
  openGuideOf,
  projectConfig,
  screenshot,
  startApp,
  stopApp,
  typeAtGuideEnd,
  waitForGone,
  waitForTexts,
} from './support';

describe('a robust guide page', () => {
  let browser: Browser;
  const fixtures = new Fixtures();
  // A guide of its own for each case: a guide rewritten on disk while open
  // would be reloaded (and its editor would take the focus again).
  const guides = ['search', 'tree-fault', 'editor-fault', 'code-keys', 'tree-keys', 'tooltip'];
  const project = fixtures.folder('robust', {
    'quorvel.json': projectConfig,
    ...Object.fromEntries(guides.map((name) => [`docs/${name}.md`, 'Intro line.\n'])),
    'src/code-view/viewer.ts': 'export function view() {\n  return 1;\n}\n',
    'src/code-view/deep/er/and/deeper/still/a-rather-long-file-name-for-a-row.ts': 'export const x = 1;\n',
    'src/main.js': 'export function main() {}\n',
    'README.md': 'readme\n',
  });
  let guideFile = '';

  beforeAll(async () => {
    browser = await startApp();
  });
  afterAll(async () => {
    await stopApp(browser);
    fixtures.remove();
  });

  async function openGuide(name: string) {
    guideFile = join(project, `docs/${name}.md`);
    await openGuideOf(browser, project, `${name}.md`);
  }

  const typeAtEnd = (text: string) => typeAtGuideEnd(browser, text);

  const editorText = () => browser.$('.guide-editor .tiptap').getText();
  const searchField = () => browser.$('input[placeholder="Search files..."]');
  const treeRow = (name: string) => browser.$(`//*[@role="treeitem"][normalize-space(.)=${JSON.stringify(name)}]`);
  const activeRow = () =>
    browser.execute(() => document.activeElement?.closest('[role="treeitem"]')?.textContent ?? null);

  async function saveAndExpect(text: string) {
    await browser.keys(['Control', 's']);
    await browser.waitUntil(() => readFileSync(guideFile, 'utf8').includes(text), {
      timeout: 10_000,
      timeoutMsg: `the guide on disk never held ${JSON.stringify(text)}: ${JSON.stringify(readFileSync(guideFile, 'utf8'))}`,
    });
    await waitForTexts(browser, 'Saved');
  }

  async function showCode(...names: string[]) {
    for (const name of names) {
      await treeRow(name).waitForClickable({ timeout: 10_000 });
      await treeRow(name).click();
    }
    await browser.waitUntil(() => browser.execute(() => document.querySelector('.codeViewer .view-lines') !== null), {
      timeout: 20_000,
      timeoutMsg: 'the code view never showed the file',
    });
  }

  it('keeps the page and the guide text when the quick search gets a hyphen, and gives the focus back', async () => {
    await openGuide('search');
    await typeAtEnd(' Typed first.');
    await browser.keys(['Control', 'k']);
    await searchField().waitForDisplayed({ timeout: 10_000 });
    await browser.keys('-');
    await browser.waitUntil(async () => (await browser.$$('.fileSearchItem').length) >= 3, {
      timeout: 10_000,
      timeoutMsg: 'the search listed no path with a hyphen',
    });
    await searchField().setValue('code-view');
    await browser.waitUntil(async () => (await browser.$$('.fileSearchMark').length) >= 2, { timeout: 10_000 });
    // The long path is cut in the middle; its name stays in view and the whole path is the tooltip.
    const longRow = await browser.execute(() => {
      const path = Array.from(document.querySelectorAll<HTMLElement>('.fileSearchItem .shortPath')).find((element) =>
        element.title.endsWith('a-rather-long-file-name-for-a-row.ts'),
      );
      return path ? { text: path.textContent ?? '', fits: path.scrollWidth <= path.clientWidth } : null;
    });
    expect(longRow?.text).toContain('…');
    expect(longRow?.text).toMatch(/\/a-rather-long-file-name-for-a-row\.ts$/);
    expect(longRow?.fits).toBe(true);
    await screenshot(browser, '60-robust-search-hyphen');
    await browser.keys('Escape');
    await waitForGone(browser, 'input[placeholder="Search files..."]');
    expect(await editorText()).toBe('Intro line. Typed first.');
    // The focus is back in the guide: typing goes on where it was.
    await browser.keys(' More.');
    expect(await editorText()).toBe('Intro line. Typed first. More.');
    await saveAndExpect('Intro line. Typed first. More.');
  });

  it('keeps the guide editable and saving when the file tree fails to render, and reloads the tree', async () => {
    await openGuide('tree-fault');
    await treeRow('src').waitForDisplayed({ timeout: 10_000 });
    await browser.execute(() =>
      window.dispatchEvent(new CustomEvent('quorvel-test-pane-fault', { detail: 'file tree' })),
    );
    await waitForTexts(browser, 'The file tree stopped working.', 'Reload this pane', 'Intro line.');
    expect(await browser.$('[aria-label="Error details"]').getText()).toContain('forced in the file tree');
    await screenshot(browser, '61-robust-tree-failed');
    await typeAtEnd(' After the fault.');
    await saveAndExpect('Intro line. After the fault.');

    await browser.$('//button[normalize-space(.)="Reload this pane"]').click();
    await treeRow('src').waitForDisplayed({ timeout: 10_000 });
    expect(await editorText()).toBe('Intro line. After the fault.');
  });

  it('keeps the typed text when the guide editor itself fails and is reloaded', async () => {
    await openGuide('editor-fault');
    await typeAtEnd(' Before the fault.');
    await browser.execute(() =>
      window.dispatchEvent(new CustomEvent('quorvel-test-pane-fault', { detail: 'guide editor' })),
    );
    await waitForTexts(browser, 'The guide editor stopped working.');
    await browser.$('//button[normalize-space(.)="Reload this pane"]').click();
    await browser.$('.guide-editor .tiptap').waitForExist({ timeout: 10_000 });
    expect(await editorText()).toBe('Intro line. Before the fault.');
    await typeAtEnd(' And after.');
    await saveAndExpect('Intro line. Before the fault. And after.');
  });

  it('opens the quick search with Ctrl+K from the code view, and a following Ctrl+S saves', async () => {
    await openGuide('code-keys');
    await typeAtEnd(' Code focus.');
    await showCode('src', 'main.js');
    await browser.$('.codeViewer .view-lines').click();
    await browser.waitUntil(() => browser.execute(() => document.activeElement?.closest('.codeViewer') !== null), {
      timeout: 10_000,
      timeoutMsg: 'the code view never took the focus',
    });
    await browser.keys(['Control', 'k']);
    await searchField().waitForDisplayed({ timeout: 10_000 });
    expect(await searchField().getValue()).toBe('');
    await browser.keys('Escape');
    await waitForGone(browser, 'input[placeholder="Search files..."]');
    // Back in the code view, where a swallowed chord would eat the save.
    expect(await browser.execute(() => document.activeElement?.closest('.codeViewer') !== null)).toBe(true);
    await browser.keys(['Control', 'k']);
    await searchField().waitForDisplayed({ timeout: 10_000 });
    await browser.keys('Escape');
    await waitForGone(browser, 'input[placeholder="Search files..."]');
    await saveAndExpect('Intro line. Code focus.');
  });

  it('opens a file from the tree with the keyboard alone', async () => {
    await openGuide('tree-keys');
    await treeRow('src').waitForDisplayed({ timeout: 10_000 });
    // One row takes the Tab key; the others are reached with the arrows.
    const tabbable = await browser.execute(() =>
      Array.from(document.querySelectorAll('[role="treeitem"][tabindex="0"]'), (row) => row.textContent),
    );
    expect(tabbable).toHaveLength(1);
    // The guide editor takes the focus once it is created; the row takes it after that.
    await browser.waitUntil(() => browser.execute(() => document.activeElement?.closest('.guide-editor') !== null), {
      timeout: 10_000,
      timeoutMsg: 'the guide editor never took the focus',
    });
    await browser.waitUntil(
      async () => {
        await browser.execute(() => document.querySelector<HTMLElement>('[role="treeitem"][tabindex="0"]')!.focus());
        await browser.pause(100);
        return (await activeRow()) !== null;
      },
      { timeout: 5_000, timeoutMsg: 'the tabbable row never kept the focus' },
    );
    // Home on the first row does nothing, and the focus stays in the tree.
    await browser.keys('Home');
    expect(await activeRow()).not.toBeNull();
    await browser.keys('ArrowDown');
    // Down to "src", open it, step into it and down to main.js.
    for (let i = 0; i < 10 && (await activeRow()) !== 'src'; i++) await browser.keys('ArrowDown');
    expect(await activeRow()).toBe('src');
    await browser.keys('ArrowRight');
    await browser.waitUntil(async () => await treeRow('code-view').isExisting(), { timeout: 5_000 });
    expect(await treeRow('src').getAttribute('aria-expanded')).toBe('true');
    await browser.keys('ArrowRight');
    // The first child, in the order the folder lists them.
    expect(['code-view', 'main.js']).toContain(await activeRow());
    for (let i = 0; i < 10 && (await activeRow()) !== 'main.js'; i++) await browser.keys('ArrowDown');
    expect(await activeRow()).toBe('main.js');
    await browser.keys('Enter');
    await browser.waitUntil(
      () => browser.execute(() => document.querySelector('.codeViewer .view-lines')?.textContent ?? ''),
      { timeout: 20_000, timeoutMsg: 'Enter on main.js did not show it' },
    );
    // The status bar names the shown file.
    await waitForTexts(browser, 'src/main.js');
    await browser.keys('ArrowLeft');
    expect(await activeRow()).toBe('src');
    await browser.keys('ArrowLeft');
    await treeRow('main.js').waitForExist({ reverse: true, timeout: 5_000 });
    expect(await treeRow('src').getAttribute('aria-expanded')).toBe('false');
  });

  it('shows why the link button is disabled for a file that cannot be linked', async () => {
    await openGuide('tooltip');
    await showCode('README.md');
    const holder = browser.$('.linkModeHolder');
    expect(await browser.$('button.linkModeButton').isEnabled()).toBe(false);
    await holder.moveTo();
    await waitForTexts(browser, 'This file type is not supported by Quorvel yet');
    await screenshot(browser, '62-robust-link-tooltip');
  });
});

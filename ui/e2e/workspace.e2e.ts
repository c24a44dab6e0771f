// The guide workspace through the real window: a file chosen in the tree is
// shown in the code view, link mode marks its symbols, a click links one into
// the guide, the guide saves, and a click on the link finds the symbol again
// after the file changed, or says that it is gone. Also the tree's folders,
// CSS files, lines with non-ASCII text, a missing guide and leaving unsaved.
import { readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  Browser,
  Fixtures,
  clickButton,
  currentPath,
  openFolder,
  projectConfig,
  replaceServices,
  screenshot,
  serviceCalls,
  startApp,
  stopApp,
  waitForTexts,
} from './support';

const lines = (count: number, what: string) => Array.from({ length: count }, (_, i) => `// ${what} ${i}\n`).join('');
const greetSource = `function greet(name) {\n  return "Hello, " + name;\n}\n${lines(200, 'below')}`;

describe('the guide workspace', () => {
  let browser: Browser;
  const fixtures = new Fixtures();
  const project = fixtures.folder('workspace', {
    'quorvel.json': projectConfig,
    'docs/walkthrough.md': '# Walkthrough\n\nStart with \n',
    'src/greet.js': greetSource,
    'src/styles/site.css': '.card { color: red; }\n',
    'src/unicode.ts': 'const note = "é文😀"; let target = 1;\n',
    'README.md': 'readme\n',
  });
  const guideFile = join(project, 'docs/walkthrough.md');

  beforeAll(async () => {
    browser = await startApp();
  });
  afterAll(async () => {
    await stopApp(browser);
    fixtures.remove();
  });

  async function openGuide(name: string) {
    await openFolder(browser, project);
    await waitForTexts(browser, name);
    await browser.$(`//*[normalize-space(text())=${JSON.stringify(name)}]`).click();
    await waitForTexts(browser, `/ ${name}`, 'No file selected');
  }

  const treeRow = (name: string) => browser.$(`//*[@role="treeitem"][normalize-space(.)=${JSON.stringify(name)}]`);
  const treeNames = () =>
    browser.execute(() =>
      Array.from(
        document.querySelectorAll('[role="treeitem"]'),
        (row) => `${row.getAttribute('aria-level')}:${row.textContent}`,
      ),
    );

  async function showFile(...names: string[]) {
    for (const name of names) {
      await treeRow(name).waitForClickable({ timeout: 10_000 });
      await treeRow(name).click();
    }
    await browser.waitUntil(() => browser.execute(() => document.querySelector('.codeViewer .view-lines') !== null), {
      timeout: 20_000,
      timeoutMsg: 'the code view never showed the file',
    });
  }

  /** Marks of linkable symbols: their text, once at least one is drawn. */
  async function linkableMarks(): Promise<string[]> {
    let marks: string[] = [];
    await browser.waitUntil(
      async () => {
        marks = await browser.execute(() =>
          Array.from(document.querySelectorAll('.linkableDecoration'), (mark) => mark.textContent ?? ''),
        );
        return marks.length > 0;
      },
      { timeout: 20_000, timeoutMsg: 'link mode marked no symbol' },
    );
    return marks;
  }

  async function pickSymbol(text: string) {
    await browser.$('button[aria-label="Insert code location"]').click();
    await linkableMarks();
    const mark = browser.$(
      `//*[contains(concat(" ", @class, " "), " linkableDecoration ")][.=${JSON.stringify(text)}]`,
    );
    await mark.click();
  }

  /** The highlighted range's text and the line number drawn beside it. */
  async function highlighted(): Promise<{ text: string; line: string; offCentre: number } | null> {
    return browser.execute(() => {
      const frame = document.querySelector('.myInlineDecoration');
      if (!frame) return null;
      const top = frame.getBoundingClientRect().top;
      const lineTop = (frame.closest('.view-line') as HTMLElement | null)?.style.top;
      const numbers = Array.from(document.querySelectorAll<HTMLElement>('.codeViewer .margin-view-overlays > div'));
      const number = numbers.find((element) => element.style.top === lineTop)?.querySelector('.line-numbers');
      const editor = document.querySelector('.codeViewer .monaco-editor')!.getBoundingClientRect();
      return {
        text: frame.textContent ?? '',
        line: number?.textContent ?? '',
        offCentre: Math.abs(top - (editor.top + editor.height / 2)) / editor.height,
      };
    });
  }

  async function waitForHighlight(line: string) {
    let shown: Awaited<ReturnType<typeof highlighted>> = null;
    await browser
      .waitUntil(async () => (shown = await highlighted())?.line === line, { timeout: 20_000 })
      .catch(() => {
        throw new Error(`the code view never framed line ${line}; it showed ${JSON.stringify(shown)}`);
      });
    return shown!;
  }

  const symbolLink = (name: string) =>
    browser.$(`//*[contains(@class, "symbol-link")][normalize-space(.)=${JSON.stringify(name)}]`);

  it('links a picked symbol, saves it, and finds it again after edits; a renamed symbol is not found', async () => {
    await openGuide('walkthrough.md');
    await showFile('src', 'greet.js');
    await pickSymbol('greet');
    await symbolLink('greet').waitForDisplayed({ timeout: 10_000 });
    expect(await browser.$$('.linkableDecoration').length).toBe(0);
    await screenshot(browser, '20-workspace-linked');

    await browser.keys(['Control', 's']);
    await waitForTexts(browser, 'Saved');
    const saved = readFileSync(guideFile, 'utf8');
    expect(saved).toMatch(/\[greet\]\(0\)/);
    expect(saved).toMatch(/\n\[0\]: quorvels\|\|0\.5\|\|src\/greet\.js\|\|\S*greet\S*\n?$/);

    // Reopened from the list, the link still leads to the function's name.
    await openGuide('walkthrough.md');
    await symbolLink('greet').click();
    let frame = await waitForHighlight('1');
    expect(frame.text).toBe('greet');

    // Lines inserted above: the new range, its line in the middle of the view.
    writeFileSync(join(project, 'src/greet.js'), lines(100, 'above') + greetSource);
    await symbolLink('greet').click();
    frame = await waitForHighlight('101');
    expect(frame.text).toBe('greet');
    expect(frame.offCentre).toBeLessThan(0.1);
    await screenshot(browser, '21-workspace-navigated');

    writeFileSync(
      join(project, 'src/greet.js'),
      lines(100, 'above') + greetSource.replace('function greet', 'function welcome'),
    );
    await symbolLink('greet').click();
    await waitForTexts(browser, 'Could not find the symbol');
    // The code view shows the file as it is now, with nothing marked in it.
    await browser.waitUntil(async () => (await highlighted()) === null, {
      timeout: 10_000,
      timeoutMsg: 'the old range stayed marked',
    });
  });

  it('opens the folders of the tree one by one and keeps them when a parent closes', async () => {
    await openGuide('walkthrough.md');
    // Children come in the order the folder lists them; rows are compared as sets.
    const rows = async () => (await treeNames()).filter((row) => !row.startsWith('1:')).sort();
    const expectRows = async (expected: string[]) => {
      let shown: string[] = [];
      await browser
        .waitUntil(async () => JSON.stringify((shown = await rows())) === JSON.stringify([...expected].sort()), {
          timeout: 10_000,
        })
        .catch(() => expect(shown).toEqual([...expected].sort()));
    };
    const top = ['2:README.md', '2:docs', '2:quorvel.json', '2:src'];
    await expectRows(top);
    await treeRow('src').click();
    await treeRow('styles').click();
    await expectRows([...top, '3:greet.js', '3:styles', '3:unicode.ts', '4:site.css']);
    await treeRow('src').click();
    await expectRows(top);
    await treeRow('src').click();
    await expectRows([...top, '3:greet.js', '3:styles', '3:unicode.ts', '4:site.css']);
  });

  it('links a CSS class, and marks and picks the right characters after non-ASCII text', async () => {
    await openGuide('walkthrough.md');
    await showFile('src', 'styles', 'site.css');
    await pickSymbol('card');
    await symbolLink('card').waitForDisplayed({ timeout: 10_000 });

    await showFile('unicode.ts');
    await browser.$('button[aria-label="Insert code location"]').click();
    const marks = await linkableMarks();
    expect(marks).toEqual(expect.arrayContaining(['note', 'é文😀', 'target']));
    await browser.$('//*[contains(concat(" ", @class, " "), " linkableDecoration ")][.="target"]').click();
    await symbolLink('target').waitForDisplayed({ timeout: 10_000 });
    await screenshot(browser, '22-workspace-unicode');
  });

  it('asks before leaving with unsaved changes, and stays when told to', async () => {
    await openGuide('walkthrough.md');
    await browser.$('.guide-editor .tiptap').click();
    await browser.keys('more text');
    await replaceServices(browser, { dialog_confirm: false });
    await browser.$('//a[normalize-space(.)="Docs"]').click();
    await browser.waitUntil(async () => (await serviceCalls(browser)).length === 1, { timeout: 10_000 });
    expect((await serviceCalls(browser))[0]).toMatchObject({
      service: 'dialog_confirm',
      args: { message: 'Discard unsaved changes to walkthrough.md?', okLabel: 'Discard', cancelLabel: 'Cancel' },
    });
    expect(await currentPath(browser)).toMatch(/^\/write\//);

    await replaceServices(browser, { dialog_confirm: true });
    await browser.$('//a[normalize-space(.)="Docs"]').click();
    await waitForTexts(browser, 'All docs');
    expect(readFileSync(guideFile, 'utf8')).not.toContain('more text');
  });

  it('opens a guide whose file is missing with an empty editor, and a save creates it after asking', async () => {
    writeFileSync(join(project, 'docs/later.md'), '');
    await openFolder(browser, project);
    await waitForTexts(browser, 'later.md');
    rmSync(join(project, 'docs/later.md'));
    await browser.$('//*[normalize-space(text())="later.md"]').click();
    await waitForTexts(browser, '/ later.md');
    await browser.$('.guide-editor .tiptap').waitForExist({ timeout: 10_000 });
    expect(await browser.$('.guide-editor .tiptap').getText()).toBe('');
    // The file is gone, so the save asks before it creates it.
    await replaceServices(browser, { dialog_confirm: true });
    await clickButton(browser, 'Save');
    await waitForTexts(browser, 'Saved');
    expect((await serviceCalls(browser))[0]).toMatchObject({
      service: 'dialog_confirm',
      args: { message: 'later.md is no longer on disk. Save it again?' },
    });
    expect(readFileSync(join(project, 'docs/later.md'), 'utf8')).toBe('');
  });
});

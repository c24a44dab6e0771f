// The guide page and the files on disk, through the real window: the open
// guide changed by another program (with and without local edits, both
// answers of the question), deleted while open, the shown source file and the
// tree following changes on disk, and unsaved text restored (or discarded)
// after the app was killed.
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  Browser,
  Fixtures,
  button,
  clickButton,
  openGuideOf,
  projectConfig,
  replaceServices,
  screenshot,
  startApp,
  stopApp,
  typeAtGuideEnd,
  waitForTexts,
} from './support';

const intro = 'Intro line.\n';

describe('the guide page and the disk', () => {
  let browser: Browser;
  const fixtures = new Fixtures();
  const project = fixtures.folder('disk', {
    'quorvel.json': projectConfig,
    'docs/tour.md': intro,
    'src/a.js': 'export function greet() {}\n',
    'src/b.js': 'export const b = 1;\n',
  });
  const guideFile = join(project, 'docs/tour.md');

  beforeAll(async () => {
    browser = await startApp();
  });
  afterAll(async () => {
    await stopApp(browser);
    fixtures.remove();
  });

  const openGuide = () => openGuideOf(browser, project, 'tour.md');
  const typeAtEnd = (text: string) => typeAtGuideEnd(browser, text);

  // The writer's trailing blank lines are its own business; the words are what count.
  const saved = () => readFileSync(guideFile, 'utf8').trimEnd();
  const editorText = () => browser.$('.guide-editor .tiptap').getText();
  const codeText = () => browser.execute(() => document.querySelector('.codeViewer .view-lines')?.textContent ?? '');
  const treeNames = () =>
    browser.execute(() => Array.from(document.querySelectorAll('[role="treeitem"]'), (row) => row.textContent ?? ''));

  /** Waits until `check` holds, and answers how long that took. */
  async function within(what: string, check: () => Promise<boolean>, timeout = 10_000): Promise<number> {
    const start = Date.now();
    await browser.waitUntil(check, { timeout, interval: 50, timeoutMsg: `${what} did not happen` });
    return Date.now() - start;
  }

  it('reloads the open guide changed on disk, and asks when it has local edits too', async () => {
    writeFileSync(guideFile, intro);
    await openGuide();
    writeFileSync(guideFile, 'Changed outside.\n');
    const shownAfter = await within('the reload', async () => (await editorText()) === 'Changed outside.');
    console.log(`guide changed on disk: shown after ${shownAfter} ms`);
    await waitForTexts(browser, 'tour.md changed on disk and was reloaded');

    await typeAtEnd(' Mine');
    writeFileSync(guideFile, 'Theirs.\n');
    await waitForTexts(browser, 'tour.md changed on disk. Saving will ask which version to keep');
    expect(await editorText()).toBe('Changed outside. Mine');
    await browser.keys(['Control', 's']);
    await waitForTexts(browser, 'tour.md changed on disk.', 'Keep mine', 'Load from disk');
    await screenshot(browser, '50-changed-on-disk');
    await clickButton(browser, 'Keep mine');
    await waitForTexts(browser, 'Saved');
    expect(saved()).toBe('Changed outside. Mine');

    await typeAtEnd(' More');
    writeFileSync(guideFile, 'Theirs again.\n');
    await waitForTexts(browser, 'Saving will ask which version to keep');
    await browser.keys(['Control', 's']);
    await clickButton(browser, 'Load from disk');
    await within('loading from disk', async () => (await editorText()) === 'Theirs again.');
    expect(saved()).toBe('Theirs again.');
  });

  it('keeps the text of a guide deleted while open, and writes it again only after asking', async () => {
    writeFileSync(guideFile, intro);
    await openGuide();
    rmSync(guideFile);
    await waitForTexts(browser, 'tour.md was deleted on disk');
    expect(await editorText()).toBe('Intro line.');
    await replaceServices(browser, { dialog_confirm: true });
    await browser.keys(['Control', 's']);
    await waitForTexts(browser, 'Saved');
    expect(saved()).toBe('Intro line.');
  });

  it('shows the current text of the shown file, and the tree follows files created and removed', async () => {
    writeFileSync(guideFile, intro);
    await openGuide();
    await browser.$('//*[@role="treeitem"][normalize-space(.)="src"]').click();
    await browser.$('//*[@role="treeitem"][normalize-space(.)="a.js"]').click();
    await within('showing a.js', async () => (await codeText()).includes('greet'));

    writeFileSync(join(project, 'src/a.js'), 'export function hello() {}\n');
    const codeAfter = await within('the code view reload', async () => (await codeText()).includes('hello'));
    writeFileSync(join(project, 'src/new.js'), 'export const n = 1;\n');
    rmSync(join(project, 'src/b.js'));
    const treeAfter = await within('the tree refresh', async () => {
      const names = await treeNames();
      return names.includes('new.js') && !names.includes('b.js');
    });
    console.log(`code view followed after ${codeAfter} ms, tree after ${treeAfter} ms`);
    // The folder stayed open and the shown file selected.
    expect(await treeNames()).toEqual(expect.arrayContaining(['src', 'a.js', 'new.js']));
    expect(await browser.$('[role="treeitem"][aria-selected="true"]').getText()).toBe('a.js');
    writeFileSync(join(project, 'src/b.js'), 'export const b = 1;\n');
    rmSync(join(project, 'src/new.js'));
  });

  /** Ends the app as a crash would: SIGKILL, no chance to save. */
  async function killApp() {
    execFileSync('pkill', ['-KILL', '-f', `${process.env.QUORVEL_BINARY} --automation`]);
    await browser.deleteSession().catch(() => {});
    // Once in a fresh run the app started right after the kill could not
    // open the virtual display (the driver's log: "cannot open a display");
    // the next start opened it. What is tested is what the started app shows.
    browser = await startApp().catch((error: unknown) => {
      console.warn(`starting the app after the kill failed, starting it again: ${String(error)}`);
      return startApp();
    });
  }

  it('restores unsaved text after the app was killed, or leaves the file as it was when discarded', async () => {
    writeFileSync(guideFile, intro);
    await openGuide();
    await typeAtEnd(' Unsaved words');
    // The recovery copy is written about a second after the last key.
    await browser.pause(1_500);
    await killApp();
    await openGuide();
    await waitForTexts(browser, 'Restore unsaved changes from');
    await screenshot(browser, '51-restore-offer');
    await clickButton(browser, 'Restore');
    await within('the restore', async () => (await editorText()) === 'Intro line. Unsaved words');
    await browser.keys(['Control', 's']);
    await waitForTexts(browser, 'Saved');
    expect(saved()).toBe('Intro line. Unsaved words');

    await typeAtEnd(' Dropped');
    await browser.pause(1_500);
    await killApp();
    await openGuide();
    await waitForTexts(browser, 'Restore unsaved changes from');
    await clickButton(browser, 'Discard');
    expect(await editorText()).toBe('Intro line. Unsaved words');
    expect(saved()).toBe('Intro line. Unsaved words');
    // Discarded means gone: the next open offers nothing.
    await openGuide();
    await browser.pause(500);
    expect(await button(browser, 'Restore').isExisting()).toBe(false);
    expect(existsSync(guideFile)).toBe(true);
  });
});

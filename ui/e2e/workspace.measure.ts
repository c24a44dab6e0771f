// Measurement, not a test: how quickly the guide page answers in the real
// window. A tree of 100,000 files (first rows after the answer, and frame
// times while its list scrolls), link mode on a 1.2 MB JavaScript file (all
// marks drawn, frame times while scrolling with marks on), and typing in a
// 200 KB guide with a thousand symbol links (key press to the next frame,
// while the links are being checked in the background).
// Run: QUORVEL_MEASURE=1 scripts/e2e.sh
import { copyFileSync, mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, afterEach, beforeAll, beforeEach, describe, it } from 'vitest';
import {
  Browser,
  Fixtures,
  openFolder,
  projectConfig,
  quantile,
  scrollFrames,
  startApp,
  stopApp,
  summary,
  waitForTexts,
} from './support';

const reactDom = join(__dirname, '../node_modules/react-dom/cjs/react-dom-client.development.js');

function bigGuide(): string {
  let text = '# A long guide\n\n';
  const definitions: string[] = [];
  for (let i = 0; text.length < 200_000; i++) {
    text += `Paragraph ${i} explains [symbol${i}](${i}) and why it matters for the code around it; read it twice.\n\n`;
    definitions.push(`[${i}]: quorvels||0.1||src/react-dom.js||root:function_declaration:f${i}:identifier:symbol${i}`);
  }
  return text + '\n' + definitions.join('\n') + '\n';
}

describe('guide page timings', () => {
  let browser: Browser;
  const fixtures = new Fixtures();
  const project = fixtures.folder('measured', {
    'quorvel.json': projectConfig,
    'docs/small.md': '# Small\n',
    'docs/big.md': bigGuide(),
  });

  beforeAll(async () => {
    mkdirSync(join(project, 'src'), { recursive: true });
    copyFileSync(reactDom, join(project, 'src/react-dom.js'));
    for (let folder = 0; folder < 100; folder++) {
      const path = join(project, 'many', `folder${String(folder).padStart(3, '0')}`);
      mkdirSync(path, { recursive: true });
      for (let file = 0; file < 1000; file++) writeFileSync(join(path, `file${file}.ts`), '');
    }
  }, 300_000);
  afterAll(() => fixtures.remove());

  // Each measurement in a window of its own.
  beforeEach(async () => {
    browser = await startApp();
  });
  afterEach(async () => {
    await stopApp(browser);
  });

  async function openGuide(name: string) {
    await openFolder(browser, project);
    await waitForTexts(browser, name);
    // Time stamps of the tree's answer and of the first frame that shows rows
    // after it. The answer is held until the page has settled, so that only
    // the tree's own work lies between the two. Each command's first request
    // and answer since `times` was last emptied are stamped too.
    await browser.execute(() => {
      type Handler = { postMessage(message: unknown): Promise<unknown> };
      const page = window as unknown as {
        webkit: { messageHandlers: { quorvel: Handler } };
        keptDialogHandler?: Handler;
        times: Record<string, number>;
      };
      const handler = page.webkit.messageHandlers.quorvel;
      const original = handler.postMessage.bind(handler);
      page.times = {};
      handler.postMessage = async (message: unknown) => {
        const command = (message as { cmd?: string })?.cmd ?? '';
        page.times[`${command} asked`] ??= performance.now();
        const reply = await original(message);
        if (command === 'get_files') {
          await new Promise((settled) => setTimeout(settled, 3000));
          page.times.treeAnswer = performance.now();
        }
        page.times[`${command} answered`] ??= performance.now();
        return reply;
      };
      page.keptDialogHandler = handler;
      const observer = new MutationObserver(() => {
        if (page.times.treeAnswer === undefined || document.querySelectorAll('[role="treeitem"]').length < 2) return;
        observer.disconnect();
        requestAnimationFrame(() => (page.times.firstRows = performance.now()));
      });
      observer.observe(document.body, { childList: true, subtree: true });
    });
    await browser.$(`//*[normalize-space(text())=${JSON.stringify(name)}]`).click();
    await waitForTexts(browser, `/ ${name}`);
  }

  it('draws the rows of a 100,000-file tree within a frame, and scrolls them', async () => {
    await openGuide('small.md');
    await browser.waitUntil(
      () =>
        browser.execute(() => (window as unknown as { times: { firstRows?: number } }).times.firstRows !== undefined),
      {
        timeout: 60_000,
      },
    );
    const times = await browser.execute(() => (window as unknown as { times: Record<string, number> }).times);
    console.log(
      `tree of 100,000 files: answer to first rows drawn ${(times.firstRows - times.treeAnswer).toFixed(1)} ms`,
    );
    // Folders come in the order the disk lists them: open "many" and the first folder below it.
    await browser.$('//*[@role="treeitem"][normalize-space(.)="many"]').click();
    const closed = '[role="treeitem"][aria-level="3"][aria-expanded="false"]';
    await browser.$(closed).waitForExist({ timeout: 10_000 });
    await browser.$(closed).click();
    // The same frames without scrolling: what the machine gives an idle page.
    console.log(`idle page, frame intervals: ${summary(await scrollFrames(browser, '.FileTreeList', 0, 120))}`);
    console.log(
      `tree list scrolling (1,100 rows), frame intervals: ${summary(await scrollFrames(browser, '.FileTreeList', 120, 120))}`,
    );
  });

  it('marks every symbol of a 1.2 MB script, and scrolls with the marks on', async () => {
    await openGuide('small.md');
    await browser.execute(() => void ((window as unknown as { times: Record<string, number> }).times = {}));
    for (const name of ['src', 'react-dom.js']) {
      const row = browser.$(`//*[@role="treeitem"][normalize-space(.)="${name}"]`);
      await row.waitForExist({ timeout: 20_000 });
      await row.click();
    }
    await browser.$('.codeViewer .view-lines').waitForExist({ timeout: 30_000 });
    const button = browser.$('button[aria-label="Insert code location"]');
    await button.waitForClickable({ timeout: 10_000 });
    // Link mode from a click to the first marks on screen; the button's
    // second click ends it again.
    const clickToMarks = async () => {
      await browser.execute(() => {
        const page = window as unknown as { times: Record<string, number> };
        delete page.times.marked;
        document.querySelector('button[aria-label="Insert code location"]')!.addEventListener(
          'click',
          () => {
            page.times.click = performance.now();
            const poll = () => {
              if (document.querySelector('.linkableDecoration')) page.times.marked = performance.now();
              else requestAnimationFrame(poll);
            };
            requestAnimationFrame(poll);
          },
          { capture: true, once: true },
        );
      });
      await button.click();
      await browser.waitUntil(
        () => browser.execute(() => (window as unknown as { times: { marked?: number } }).times.marked !== undefined),
        { timeout: 60_000 },
      );
      return browser.execute(() => ({ ...(window as unknown as { times: Record<string, number> }).times }));
    };
    const first = await clickToMarks();
    console.log(
      `link mode on a 1.2 MB script, clicked as soon as it shows: click to marks drawn ${(first.marked - first.click).toFixed(1)} ms`,
    );
    console.log(
      `  symbols asked ${(first['symbols_for_file asked'] - first['get_file_content asked']).toFixed(1)} ms after the text, ` +
        `answered ${(first['symbols_for_file answered'] - first['symbols_for_file asked']).toFixed(1)} ms later, ` +
        `${(first['symbols_for_file answered'] - first.click).toFixed(1)} ms after the click`,
    );
    await button.click();
    await browser.pause(3000);
    const settled = await clickToMarks();
    console.log(
      `link mode on a 1.2 MB script, clicked once the page is still: click to marks drawn ${(settled.marked - settled.click).toFixed(1)} ms`,
    );
    const codeScroller = '.codeViewer .monaco-scrollable-element';
    const marksOn = await scrollFrames(browser, codeScroller, 200, 60);
    console.log(`code view scrolling with marks on, frame intervals: ${summary(marksOn)}`);
    // The baseline: the same scrolling further down, over lines not yet shown, with link mode off.
    await button.click();
    const marksOff = await scrollFrames(browser, codeScroller, 200, 60);
    console.log(`the same with link mode off, frame intervals: ${summary(marksOff)}`);
    console.log(
      `  p95 with marks on / p95 with link mode off: ${(quantile(marksOn, 0.95) / quantile(marksOff, 0.95)).toFixed(2)}`,
    );
  });

  it('answers key presses in a 200 KB guide within a frame', async () => {
    await openGuide('big.md');
    const editor = browser.$('.guide-editor .tiptap');
    await editor.waitForExist({ timeout: 90_000 });
    await browser.execute(() => {
      const page = window as unknown as { keyFrames: number[] };
      page.keyFrames = [];
      window.addEventListener(
        'keydown',
        () => {
          const start = performance.now();
          requestAnimationFrame(() => page.keyFrames.push(performance.now() - start));
        },
        { capture: true },
      );
      const area = document.querySelector('.guide-editor .tiptap') as HTMLElement;
      area.focus();
    });
    // The guide's links name symbols the file does not hold: the background check marks each one broken.
    const brokenNow = () =>
      browser.execute(() => [
        document.querySelectorAll('.symbol-link-broken').length,
        document.querySelectorAll('.symbol-link').length,
      ]);
    const [brokenBefore, links] = await brokenNow();
    const typingStart = Date.now();
    for (let i = 0; i < 60; i++) await browser.keys('x');
    const frames = await browser.execute(() => (window as unknown as { keyFrames: number[] }).keyFrames);
    const [brokenAfter] = await brokenNow();
    console.log(`typing in a 200 KB guide, key press to next frame: ${summary(frames)}`);
    console.log(
      `  meanwhile the link check marked ${brokenAfter - brokenBefore} of ${links} links broken (${brokenBefore} before typing, ${((Date.now() - typingStart) / 1000).toFixed(1)} s of typing)`,
    );
    await browser.waitUntil(async () => (await brokenNow())[0] === links, {
      timeout: 120_000,
      interval: 200,
      timeoutMsg: 'the check never marked every link',
    });
    console.log(`  every link checked ${((Date.now() - typingStart) / 1000).toFixed(1)} s after typing began`);
    await browser.execute(() => void ((window as unknown as { keyFrames: number[] }).keyFrames = []));
    for (let i = 0; i < 60; i++) await browser.keys('x');
    const framesAfter = await browser.execute(() => (window as unknown as { keyFrames: number[] }).keyFrames);
    console.log(`typing in the same guide once every link is checked: ${summary(framesAfter)}`);
  });
});

// Measurement, not a test: on a project of 100,000 entries, the time from a
// click on the guide page's search field until the frame that shows the
// quick file search's rows has been drawn, and the same from a keystroke in
// it to the filtered rows; medians of 7, beside a one-attribute change and
// the same click on a project of a few files.
// Run: QUORVEL_MEASURE=1 scripts/e2e.sh
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, it } from 'vitest';
import {
  Browser,
  Fixtures,
  openFolder,
  projectConfig,
  scrollFrames,
  startApp,
  stopApp,
  summary,
  waitForGone,
  waitForTexts,
} from './support';

const RUNS = 7;
/** "baseline" and "still" change one attribute, with the search closed and open. */
type Action = 'baseline' | 'open' | 'still' | 'type';

describe('quick file search on 100,000 entries', () => {
  let browser: Browser;
  const fixtures = new Fixtures();
  const project = fixtures.folder('big', { 'quorvel.json': projectConfig, 'docs/guide.md': '# Guide\n' });
  const small = fixtures.folder('small', {
    'quorvel.json': projectConfig,
    'docs/guide.md': '# Guide\n',
    'src/a.ts': '',
  });
  // 1,000 folders of 99 files: with the root, docs and the two files above, 100,004 entries.
  for (let f = 0; f < 1000; f++) {
    const folder = join(project, 'src', `module${f % 40}`, `feature${f}`);
    mkdirSync(folder, { recursive: true });
    for (let i = 0; i < 99; i++) writeFileSync(join(folder, `Widget${i}.tsx`), '');
  }

  beforeAll(async () => {
    browser = await startApp();
  });
  afterAll(async () => {
    await stopApp(browser);
    fixtures.remove();
  });

  /**
   * Milliseconds from running `action` in the page until the frame whose DOM
   * shows its result has been drawn (the animation frame after it begins),
   * and of that the time the page's script took before returning; "baseline"
   * changes one attribute.
   */
  const timeToFrame = (action: Action, typed: string) =>
    browser.executeAsync(
      (what: string, text: string, done: (ms: [number, number]) => void) => {
        const rows = () => document.querySelectorAll('.fileSearchItem').length;
        const start = performance.now();
        let ready: () => boolean;
        if (what === 'baseline' || what === 'still') {
          document.body.dataset.measure = String(start);
          ready = () => true;
        } else if (what === 'open') {
          (document.querySelector('input[aria-label="Search files"]') as HTMLInputElement).click();
          ready = () => rows() > 0;
        } else {
          const field = document.querySelector('input[placeholder="Search files..."]') as HTMLInputElement;
          const before = rows();
          // What typing does: the value changes and the field reports its input.
          Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(field, text);
          field.dispatchEvent(new Event('input', { bubbles: true }));
          ready = () => rows() > 0 && rows() !== before;
        }
        const script = performance.now() - start;
        const drawn = () => done([performance.now() - start, script]);
        const check = () => requestAnimationFrame(ready() ? drawn : check);
        requestAnimationFrame(check);
      },
      action,
      typed,
    );

  const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

  async function openGuide(folder: string) {
    await openFolder(browser, folder);
    await waitForTexts(browser, 'guide.md');
    await browser.$('//*[normalize-space(text())="guide.md"]').click();
    await waitForTexts(browser, '/ guide.md');
    await browser.$('[role="treeitem"]').waitForExist({ timeout: 60_000 });
  }

  /** Runs `action` RUNS times, each after the page has been still for a moment. */
  async function measure(actions: Action[], typed: string): Promise<[number, number][][]> {
    const results: [number, number][][] = actions.map(() => []);
    for (let run = 0; run < RUNS; run++) {
      for (const [i, action] of actions.entries()) {
        await browser.pause(300);
        results[i].push(await timeToFrame(action, typed));
      }
      await browser.keys('Escape');
      await waitForGone(browser, 'input[placeholder="Search files..."]');
    }
    return results;
  }

  it('draws the first rows within a frame of the click and of a keystroke', async () => {
    await openGuide(small);
    const [smallOpening, smallTyping] = await measure(['open', 'type'], 'a.ts');
    await openGuide(project);
    const [baseline, opening, still, typing] = await measure(
      ['baseline', 'open', 'still', 'type'],
      'feature12/Widget1',
    );
    const report = (what: string, runs: [number, number][]) =>
      `${what}: ${median(runs.map((r) => r[0])).toFixed(1)} ms until drawn, ${median(runs.map((r) => r[1])).toFixed(1)} ms of script` +
      ` (runs ${runs.map((r) => r[0].toFixed(0)).join(', ')})`;
    console.log(
      [
        'quick file search, medians of ' + RUNS + ' (one frame: 16.7 ms)',
        report('one attribute changed (baseline)', baseline),
        report('click on the search field to the first rows, 5 entries', smallOpening),
        report('keystroke to the filtered rows, 5 entries', smallTyping),
        report('click on the search field to the first rows, 100,004 entries', opening),
        report('one attribute changed with the search open', still),
        report('keystroke to the filtered rows, 100,004 entries', typing),
      ].join('\n'),
    );
    // Frames of the page standing still, with the search closed and open.
    console.log(`frame intervals, search closed: ${summary(await scrollFrames(browser, '.FileTreeList', 0, 60))}`);
    await timeToFrame('open', '');
    await browser.pause(500);
    console.log(`frame intervals, search open: ${summary(await scrollFrames(browser, '.fileSearchList', 0, 60))}`);
  });
});

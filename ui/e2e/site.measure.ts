// Measurement, not a test: the exported site's page of a 1.2 MB JavaScript
// file in a real browser (WebKit's MiniBrowser): load time against the page
// of a one-line file, and frame intervals while it scrolls against the same
// page standing still.
// Run: QUORVEL_MEASURE=1 scripts/e2e.sh
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { afterAll, beforeAll, describe, it } from 'vitest';
import {
  Browser,
  Fixtures,
  projectConfig,
  quantile,
  scrollFrames,
  startSiteBrowser,
  stopApp,
  summary,
} from './support';

const reactDom = join(__dirname, '../node_modules/react-dom/cjs/react-dom-client.development.js');

describe('site page timings', () => {
  let browser: Browser;
  const fixtures = new Fixtures();
  const project = fixtures.folder('measured-site', {
    'quorvel.json': projectConfig,
    'src/small.js': 'function small() {}\n',
    'docs/tour.md':
      '[big](quorvels||0.3||src/react-dom.js||root:expression_statement:binary_expression:call_expression:' +
      'parenthesized_expression:function_expression:statement_block:function_declaration:getIteratorFn:identifier:' +
      'getIteratorFn) ' +
      '[small](quorvels||0.3||src/small.js||root:function_declaration:small:identifier:small)\n',
  });
  const site = join(project, 'build/guides-site');

  beforeAll(async () => {
    mkdirSync(join(project, 'src'), { recursive: true });
    copyFileSync(reactDom, join(project, 'src/react-dom.js'));
    console.log(execFileSync(process.env.QUORVEL_BINARY!, ['export', project], { encoding: 'utf8' }).trim());
    browser = await startSiteBrowser();
  }, 120_000);
  afterAll(async () => {
    await stopApp(browser);
    fixtures.remove();
  });

  /** Milliseconds from the start of navigation to the end of the load event, best of `runs`. */
  async function loadTime(page: string, runs = 5): Promise<number> {
    const times: number[] = [];
    for (let run = 0; run < runs; run++) {
      await browser.url('about:blank');
      await browser.url(pathToFileURL(join(site, page)).href);
      times.push(
        await browser.execute(() => {
          const entry = performance.getEntriesByType('navigation')[0] as PerformanceNavigationTiming;
          return entry.loadEventEnd - entry.startTime;
        }),
      );
    }
    return Math.min(...times);
  }

  it('loads and scrolls the page of a 1.2 MB file', async () => {
    const small = await loadTime('code/src/small.js.html');
    const big = await loadTime('code/src/react-dom.js.html');
    console.log(
      `load: 1.2 MB file ${big.toFixed(0)} ms, one-line file ${small.toFixed(0)} ms, ratio ${(big / small).toFixed(1)}`,
    );
    const idle = await scrollFrames(browser, 'html', 0, 120);
    const scrolling = await scrollFrames(browser, 'html', 40, 120);
    console.log(`frames standing still: ${summary(idle)}`);
    console.log(`frames scrolling 40 px a frame: ${summary(scrolling)}`);
    console.log(`scrolling p95 / standing p95: ${(quantile(scrolling, 0.95) / quantile(idle, 0.95)).toFixed(2)}`);
  });
});

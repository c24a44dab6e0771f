// The static site `quorvel export` writes: from the guide list's "Export
// site…" in the app, and read in a real browser from its files: the index, a
// guide, a symbol link that opens its file's page with the symbol's line
// marked in the middle of the view (beside the guide in a wide window), a
// link between guides, a broken link marked and listed, HTML in a guide shown as text, and no request leaving the
// site (an image on a server this test runs is never fetched).
import { execFileSync } from 'node:child_process';
import { createServer, type Server } from 'node:http';
import { existsSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  Browser,
  Fixtures,
  clickButton,
  openFolder,
  projectConfig,
  replaceServices,
  screenshot,
  startApp,
  startSiteBrowser,
  stopApp,
  waitForTexts,
} from './support';

const fixtures = new Fixtures();
const filler = Array.from({ length: 120 }, (_, i) => `// line ${i + 1}\n`).join('');
const greetId = 'quorvels||0.3||src/greet.js||root:function_declaration:greet:identifier:greet';

let server: Server;
let requests = 0;
let browser: Browser;
let project: string;
let site: string;

beforeAll(async () => {
  server = createServer((_, response) => {
    requests += 1;
    response.end('x');
  });
  await new Promise<void>((listening) => server.listen(0, '127.0.0.1', listening));
  const { port } = server.address() as { port: number };
  project = fixtures.folder('site', {
    'quorvel.json': projectConfig,
    'src/greet.js': `${filler}function greet(name) {\n  return name;\n}\n${filler}`,
    'docs/tour.md':
      `# Tour\n\nStart at [greet](${greetId}), not [gone](quorvels||0.3||src/greet.js||root:nope).\n\n` +
      `Then read [more](more.md).\n\n<script>document.title = 'ran'</script>\n\n` +
      `![remote](http://127.0.0.1:${port}/pixel.png)\n`,
    'docs/more.md': '# More\n\nThe second guide.\n',
  });
  const exported = (() => {
    try {
      return execFileSync(process.env.QUORVEL_BINARY!, ['export', project], { encoding: 'utf8', stdio: 'pipe' });
    } catch (error) {
      return (error as { stdout: string; status: number }).stdout;
    }
  })();
  expect(exported).toContain('2 guides, 2 symbol links, 1 broken');
  site = join(project, 'build/guides-site');
});

afterAll(() => {
  server.close();
  fixtures.remove();
});

describe('the guide list', () => {
  afterAll(() => stopApp(browser));

  it('exports the site to a chosen folder and shows the summary and the broken link', async () => {
    browser = await startApp();
    await openFolder(browser, project);
    await waitForTexts(browser, 'tour.md');
    const chosen = fixtures.folder('chosen-site', {});
    await replaceServices(browser, { dialog_open: chosen });
    await clickButton(browser, 'Export site…');
    await waitForTexts(browser, `2 guides, 2 symbol links, 1 broken; 6 of 6 files written to ${chosen}`);
    await waitForTexts(browser, 'docs/tour.md:3:');
    await screenshot(browser, '62-site-exported');
    expect(existsSync(join(chosen, 'guides/tour.html'))).toBe(true);
    await clickButton(browser, 'Close');
  });
});

const texts = (selector: string) =>
  browser.execute((wanted: string) => Array.from(document.querySelectorAll(wanted), (e) => e.textContent), selector);

describe('the exported site', () => {
  beforeAll(async () => {
    browser = await startSiteBrowser();
  });
  afterAll(() => stopApp(browser));

  it('opens a guide from the index, follows a symbol link to its marked line, and a link to another guide', async () => {
    await browser.url(pathToFileURL(join(site, 'index.html')).href);
    expect(await texts('.guide-list a')).toEqual(['docs/more.md', 'docs/tour.md']);
    expect((await texts('.broken-list li'))[0]).toContain('docs/tour.md:3:');

    await browser.$('a=docs/tour.md').click();
    await browser.$('h1=Tour').waitForExist({ timeout: 10_000 });
    const broken = browser.$('.symbol-link.broken');
    expect(await broken.getText()).toBe('gone');
    expect(await broken.getAttribute('title')).toBe('Broken link: gone in src/greet.js');
    // The script written in the guide is text on the page, and never ran.
    expect(await browser.$('main').getText()).toContain("<script>document.title = 'ran'</script>");
    expect(await browser.getTitle()).toBe('tour.md');
    await screenshot(browser, '60-site-guide');

    await browser.$('a.symbol-link=greet').click();
    await browser.waitUntil(async () => (await browser.getUrl()).endsWith('code/src/greet.js.html#L121-L121'), {
      timeout: 10_000,
      timeoutMsg: 'the symbol link did not open the code page',
    });
    // Marked, and in the middle of the view once the page has loaded.
    const placement = () =>
      browser.execute(() => {
        const line = document.getElementById('L121')!;
        const box = line.getBoundingClientRect();
        return { marked: line.classList.contains('marked'), offset: box.top + box.height / 2 - innerHeight / 2 };
      });
    await browser
      .waitUntil(
        async () => {
          const { marked, offset } = await placement();
          return marked && Math.abs(offset) < 100;
        },
        { timeout: 10_000 },
      )
      .catch(async () => {
        throw new Error(`the symbol line is not marked in the middle: ${JSON.stringify(await placement())}`);
      });
    expect(await texts('.line.marked')).toHaveLength(1);
    // Lines are drawn in blocks of 200; the block's end adds no blank line.
    const steps = await browser.execute(() =>
      [199, 200].map(
        (n) =>
          document.getElementById(`L${n + 1}`)!.getBoundingClientRect().top -
          document.getElementById(`L${n}`)!.getBoundingClientRect().top,
      ),
    );
    expect(steps[1]).toBe(steps[0]);
    expect((await texts('.line.marked'))[0]).toContain('function greet(name) {');
    await screenshot(browser, '61-site-code');

    await browser.back();
    await browser.$('a=more').click();
    await browser.$('h1=More').waitForExist({ timeout: 10_000 });
    expect(await browser.getUrl()).toMatch(/guides\/more\.html$/);
  });

  it('shows the code beside the guide in a wide window, and a symbol link opens there', async () => {
    await browser.setWindowSize(1500, 900);
    await browser.url(pathToFileURL(join(site, 'guides/tour.html')).href);
    await browser.$('h1=Tour').waitForExist({ timeout: 10_000 });
    const pane = browser.$('iframe.code-pane');
    await pane.waitForDisplayed({ timeout: 10_000 });
    await browser.$('a.symbol-link=greet').click();
    await browser.switchFrame(await pane);
    await browser
      .waitUntil(async () => (await texts('.line.marked')).length === 1, { timeout: 10_000 })
      .catch(async () => {
        throw new Error(`the pane shows no marked line at ${await browser.execute(() => location.href)}`);
      });
    expect(await browser.execute(() => location.href)).toMatch(/code\/src\/greet\.js\.html#L121-L121$/);
    await browser.switchFrame(null);
    expect(await browser.getUrl()).toMatch(/guides\/tour\.html$/);
    await screenshot(browser, '63-site-two-panes');
    await browser.setWindowSize(1024, 730);
  });

  it('loads nothing from outside the site', async () => {
    await browser.url(pathToFileURL(join(site, 'guides/tour.html')).href);
    await browser.$('h1=Tour').waitForExist({ timeout: 10_000 });
    const complete = await browser.execute(() => Array.from(document.images, (image) => image.complete));
    expect(complete).toEqual([true]);
    expect(requests).toBe(0);
  });
});

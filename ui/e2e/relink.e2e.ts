// Broken symbol links through the real window: a function renamed on disk
// makes its link look broken when the guide opens; a click says so and offers
// the renamed function; choosing it with the keyboard relinks the link, which
// leaves unsaved changes, and the saved guide holds the new identifier, which
// is found again.
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  Browser,
  Fixtures,
  openFolder,
  projectConfig,
  replaceServices,
  screenshot,
  serviceCalls,
  startApp,
  stopApp,
  waitForTexts,
} from './support';

const greetSource =
  "export function greet(name) {\n  return 'Hello, ' + name;\n}\n\nexport function farewell(name) {\n  return 'Bye, ' + name;\n}\n";
const greetId = 'root:export_statement:function_declaration:greet:identifier:greet';
const helloId = 'root:export_statement:function_declaration:hello:identifier:hello';
const farewellId = 'root:export_statement:function_declaration:farewell:identifier:farewell';

describe('relinking a broken symbol link', () => {
  let browser: Browser;
  const fixtures = new Fixtures();
  const project = fixtures.folder('relink', {
    'quorvel.json': projectConfig,
    'docs/tour.md': `Start at [greet](0), end at [farewell](1).\n\n\n[0]: quorvels||0.2||src/greet.js||${greetId}\n[1]: quorvels||0.2||src/greet.js||${farewellId}\n`,
    'src/greet.js': greetSource,
  });
  const guideFile = join(project, 'docs/tour.md');

  beforeAll(async () => {
    browser = await startApp();
  });
  afterAll(async () => {
    await stopApp(browser);
    fixtures.remove();
  });

  async function openGuide() {
    await openFolder(browser, project);
    await waitForTexts(browser, 'tour.md');
    await browser.$('//*[normalize-space(text())="tour.md"]').click();
    await waitForTexts(browser, '/ tour.md');
  }

  const symbolLink = (name: string) =>
    browser.$(`//*[contains(@class, "symbol-link")][normalize-space(.)=${JSON.stringify(name)}]`);
  const looks = (name: string) =>
    browser.execute((text: string) => {
      const link = Array.from(document.querySelectorAll('.symbol-link')).find((box) => box.textContent === text)!;
      return { broken: link.classList.contains('symbol-link-broken'), title: link.getAttribute('title') };
    }, name);

  it('shows the renamed function’s link as broken and relinks it to the suggestion', async () => {
    writeFileSync(join(project, 'src/greet.js'), greetSource.replace('function greet', 'function hello'));
    await openGuide();
    await browser.waitUntil(async () => (await looks('greet')).broken, {
      timeout: 20_000,
      timeoutMsg: 'the link never looked broken',
    });
    expect(await looks('greet')).toEqual({ broken: true, title: 'Symbol "greet" not found in src/greet.js' });
    expect(await looks('farewell')).toEqual({ broken: false, title: null });
    await screenshot(browser, '40-broken-link');

    await symbolLink('greet').click();
    await waitForTexts(browser, 'Could not find the symbol', 'Relink to');
    const rows = await browser.execute(() =>
      Array.from(document.querySelectorAll('.RelinkMenu [role="menuitem"]'), (item) =>
        Array.from(item.children, (part) => part.textContent),
      ),
    );
    expect(rows[0]).toEqual(['hello', 'src/greet.js:1', 'renamed']);
    await screenshot(browser, '41-relink-menu');
    // The first suggestion has the focus: Enter chooses it.
    await browser.waitUntil(() => browser.execute(() => document.activeElement?.getAttribute('role') === 'menuitem'), {
      timeout: 10_000,
    });
    await browser.keys('Enter');
    await browser.waitUntil(async () => !(await browser.$('.RelinkMenu').isExisting()), {
      timeout: 10_000,
      timeoutMsg: 'the menu stayed open',
    });
    await browser.waitUntil(async () => !(await looks('greet')).broken, {
      timeout: 10_000,
      timeoutMsg: 'the relinked link still looked broken',
    });
    expect(await looks('greet')).toEqual({ broken: false, title: null });

    // The relink is an unsaved change: leaving asks first.
    await replaceServices(browser, { dialog_confirm: false });
    await browser.$('//a[normalize-space(.)="Docs"]').click();
    await browser.waitUntil(async () => (await serviceCalls(browser)).length === 1, {
      timeout: 10_000,
      timeoutMsg: 'leaving did not ask',
    });

    await browser.keys(['Control', 's']);
    await waitForTexts(browser, 'Saved');
    const saved = readFileSync(guideFile, 'utf8');
    // The relinked link is written with the newest identifier rules; the
    // other keeps its own.
    expect(saved).toBe(
      `Start at [greet](0), end at [farewell](1).\n\n\n[0]: quorvels||0.5||src/greet.js||${helloId}\n[1]: quorvels||0.2||src/greet.js||${farewellId}`,
    );

    // Reopened, the saved link is found: no warning look, and a click shows the renamed function.
    await openGuide();
    await symbolLink('greet').waitForDisplayed({ timeout: 10_000 });
    await symbolLink('greet').click();
    await browser.waitUntil(
      () => browser.execute(() => document.querySelector('.myInlineDecoration')?.textContent === 'hello'),
      {
        timeout: 20_000,
        timeoutMsg: 'the code view never marked hello',
      },
    );
    expect(await looks('greet')).toEqual({ broken: false, title: null });
  });
});

// The guide page's tools through the real window: the editor's formatting and
// link menus (the link opened through the shell's link service), the quick
// file search from the search field and Ctrl+K, and the feedback dialog
// sending to a form this test serves on the loopback interface.
import { existsSync, readFileSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  Browser,
  Fixtures,
  clickButton,
  openGuideOf,
  projectConfig,
  replaceServices,
  screenshot,
  serviceCalls,
  startApp,
  stopApp,
  waitForFocus,
  waitForGone,
  waitForTexts,
} from './support';

const fixtures = new Fixtures();
const project = fixtures.folder('tools', {
  'quorvel.json': projectConfig,
  'docs/notes.md': 'Intro line\n\nformat these words here\n\nsee the target page\n',
  'src/deep/nested/inner/target.ts': 'export const found = 42;\n',
  'src/other.ts': 'export const other = 1;\n',
});
const guideFile = join(project, 'docs/notes.md');

afterAll(() => fixtures.remove());

const openGuide = (browser: Browser) => openGuideOf(browser, project, 'notes.md');

/** Selects `length` characters of the editor's text from the start of `needle`, as a drag would. */
async function selectText(browser: Browser, needle: string, length = needle.length) {
  await browser.$('.guide-editor .tiptap').click();
  const found = await browser.execute(
    (text: string, count: number) => {
      const root = document.querySelector('.guide-editor .tiptap')!;
      const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        const at = node.textContent!.indexOf(text);
        if (at === -1) continue;
        document.getSelection()!.setBaseAndExtent(node, at, node, at + count);
        return true;
      }
      return false;
    },
    needle,
    length,
  );
  if (!found) throw new Error(`the editor does not show ${needle}`);
}

/** Waits until the menu with `selector` is drawn above the selection, or gone. */
async function waitForMenu(browser: Browser, selector: string, shown = true) {
  await browser.waitUntil(
    () =>
      browser
        .execute((css: string) => {
          const menu = document.querySelector<HTMLElement>(css);
          return menu !== null && getComputedStyle(menu.closest('.menuHost')!).visibility === 'visible';
        }, selector)
        .then((visible) => visible === shown),
    { timeout: 10_000, timeoutMsg: `the menu ${selector} was never ${shown ? 'shown' : 'hidden'}` },
  );
}

const menuButton = (browser: Browser, label: string) => browser.$(`[aria-label="${label}"]`);
const editorHtml = (browser: Browser) =>
  browser.execute(() => document.querySelector('.guide-editor .tiptap')!.innerHTML);

describe('the guide page tools', () => {
  let browser: Browser;

  beforeAll(async () => {
    browser = await startApp();
  });
  afterAll(async () => {
    await stopApp(browser);
  });

  it('formats a selection with each button and makes it a level-2 heading', async () => {
    await openGuide(browser);
    await selectText(browser, 'these');
    await waitForMenu(browser, '.FormattingMenu');
    expect(await menuButton(browser, 'Block kind').getText()).toBe('Paragraph');
    for (const [label, tag] of [
      ['Bold', 'strong'],
      ['Italic', 'em'],
      ['Strike', 's'],
    ]) {
      await menuButton(browser, label).click();
      await browser.waitUntil(async () => (await editorHtml(browser)).includes(`<${tag}>`), {
        timeoutMsg: `${label} made no <${tag}>`,
      });
    }
    expect(await editorHtml(browser)).toContain('<strong><em><s>these</s></em></strong>');
    await screenshot(browser, '30-formatting-menu');
    await menuButton(browser, 'Code').click();
    await browser.waitUntil(async () => (await editorHtml(browser)).includes('<code>these</code>'));
    await menuButton(browser, 'Bullet list').click();
    await browser.waitUntil(async () => (await editorHtml(browser)).includes('<ul>'));
    await menuButton(browser, 'Bullet list').click();
    await browser.waitUntil(async () => !(await editorHtml(browser)).includes('<ul>'));

    await menuButton(browser, 'Block kind').click();
    const item = browser.$('//*[contains(@class, "bubbleSelectItem")][normalize-space(.)="Heading 2"]');
    await item.waitForDisplayed({ timeout: 10_000 });
    // The list opens inside the menu's box.
    expect(await browser.$('.FormattingMenu .bubbleSelectItem').isExisting()).toBe(true);
    await item.click();
    await browser.waitUntil(
      async () => /<h2>format <code>these<\/code> words here<\/h2>/.test(await editorHtml(browser)),
      {
        timeoutMsg: '"Heading 2" did not make the paragraph a heading',
      },
    );
    await waitForMenu(browser, '.FormattingMenu');
    expect(await menuButton(browser, 'Block kind').getText()).toBe('Heading 2');

    await browser.keys(['Control', 's']);
    await waitForTexts(browser, 'Saved');
    expect(readFileSync(guideFile, 'utf8')).toContain('## format `these` words here');
  });

  it('makes a link with the link editor, opens it through the shell and removes it', async () => {
    await openGuide(browser);
    await selectText(browser, 'target page');
    await waitForMenu(browser, '.FormattingMenu');
    await menuButton(browser, 'Link').click();
    const fieldSelector = 'input[placeholder="Link url"]';
    const field = browser.$(fieldSelector);
    await field.waitForDisplayed({ timeout: 10_000 });
    await waitForFocus(browser, fieldSelector, 'the link field');
    expect(await field.getValue()).toBe('');
    // Typed through the element: the driver's bare key sequences drop a letter that repeats.
    await field.addValue('https://example.com/page');
    await menuButton(browser, 'Confirm link').click();
    await browser.waitUntil(async () => /<a [^>]*href="https:\/\/example\.com\/page"/.test(await editorHtml(browser)), {
      timeoutMsg: 'confirming made no link',
    });
    await waitForMenu(browser, '.ToolbarRoot');
    await waitForMenu(browser, '.FormattingMenu', false);
    expect(await browser.$('.ToolbarRoot').getAttribute('aria-label')).toBe('Formatting options');
    await screenshot(browser, '31-link-menu');

    await replaceServices(browser, { open_link: null });
    await menuButton(browser, 'Open link').click();
    await browser.waitUntil(async () => (await serviceCalls(browser)).length === 1, {
      timeoutMsg: 'the link was not handed to the shell',
    });
    expect((await serviceCalls(browser))[0]).toEqual({
      service: 'open_link',
      args: { url: 'https://example.com/page' },
    });

    await menuButton(browser, 'Remove link').click();
    await browser.waitUntil(async () => !(await editorHtml(browser)).includes('<a '), {
      timeoutMsg: 'the link stayed',
    });
    expect(await editorHtml(browser)).toContain('see the target page');
  });

  const searchSelector = 'input[placeholder="Search files..."]';
  const searchInput = (b: Browser) => b.$(searchSelector);
  const treeNames = (b: Browser) =>
    b.execute(() =>
      Array.from(
        document.querySelectorAll('[role="treeitem"]'),
        (row) => `${row.getAttribute('aria-level')}:${row.textContent}`,
      ),
    );

  it('finds a deep file from the search field and shows it with its folders open', async () => {
    await openGuide(browser);
    await browser.$('input[aria-label="Search files"]').click();
    await searchInput(browser).waitForDisplayed({ timeout: 10_000 });
    await waitForFocus(browser, searchSelector, 'the palette field');
    await searchInput(browser).addValue('nested/inner');
    const rows = () =>
      browser.execute(() => Array.from(document.querySelectorAll('.fileSearchItem'), (row) => row.textContent));
    await browser
      .waitUntil(async () => (await rows()).length === 2, { timeout: 10_000 })
      .catch(async () => {
        throw new Error(
          `the palette did not filter: ${JSON.stringify(await rows())}, field ${await searchInput(browser).getValue()}`,
        );
      });
    expect((await rows()).map((row) => row!.replace(project, ''))).toEqual([
      'src/deep/nested/inner',
      'src/deep/nested/inner/target.ts',
    ]);
    expect(
      await browser.execute(() => Array.from(document.querySelectorAll('.fileSearchMark'), (mark) => mark.textContent)),
    ).toEqual(['nested/inner', 'nested/inner']);
    await screenshot(browser, '32-file-search');
    await browser.keys(['ArrowDown', 'Enter']);
    await waitForGone(browser, searchSelector);
    // The focus does not go back to the page's search field, which would open the palette again.
    await browser.pause(300);
    expect(await browser.execute((selector) => document.querySelector(selector) === null, searchSelector)).toBe(true);
    await browser.waitUntil(
      () =>
        browser.execute(
          () => document.querySelector('.codeViewer .view-lines')?.textContent?.includes('found') ?? false,
        ),
      { timeout: 20_000, timeoutMsg: 'the code view never showed the chosen file' },
    );
    await browser.waitUntil(async () => (await treeNames(browser)).includes('6:target.ts'), {
      timeoutMsg: 'the tree did not open the folders',
    });
    expect(await treeNames(browser)).toEqual(
      expect.arrayContaining(['2:src', '3:deep', '4:nested', '5:inner', '6:target.ts']),
    );
  });

  it('opens with Ctrl+K, and Escape closes it and starts it again empty', async () => {
    await openGuide(browser);
    await browser.$('.guide-editor .tiptap').click();
    await browser.keys(['Control', 'k']);
    await searchInput(browser).waitForDisplayed({ timeout: 10_000 });
    await searchInput(browser).addValue('other');
    await browser.waitUntil(async () => (await browser.$$('.fileSearchItem').length) === 1);
    await browser.keys('Escape');
    await waitForGone(browser, searchSelector);
    await browser.keys(['Control', 'k']);
    await searchInput(browser).waitForDisplayed({ timeout: 10_000 });
    expect(await searchInput(browser).getValue()).toBe('');
    expect(await browser.$$('.fileSearchItem').length).toBeGreaterThan(4);
    await browser.keys('Escape');
  });
});

describe('the feedback dialog', () => {
  // The port the test build's form address names (src/bin/quorvel/CMakeLists.txt).
  const FORM_PORT = 47391;
  let browser: Browser;
  let server: Server;
  const received: string[] = [];

  const listen = () =>
    new Promise<void>((resolve, reject) => {
      server = createServer((request, response) => {
        received.push(request.url ?? '');
        response.end('ok');
      });
      server.once('error', reject);
      server.listen(FORM_PORT, '127.0.0.1', () => resolve());
    });
  const close = () => new Promise<void>((resolve) => server.close(() => resolve()));

  beforeAll(async () => {
    const binary = process.env.QUORVEL_FEEDBACK_BINARY;
    if (!binary || !existsSync(binary))
      throw new Error('build/tests/quorvel-e2e-feedback is missing: run scripts/build.sh');
    await listen();
    browser = await startApp('QUORVEL_FEEDBACK_BINARY');
  });
  afterAll(async () => {
    await stopApp(browser);
    if (server.listening) await close();
  });

  const feedbackField = () => browser.$('textarea[placeholder="Tell us what you think"]');
  const emailField = () => browser.$('input[placeholder="Email (Optional)"]');

  it('sends the texts to the form as one form-encoded GET and keeps them in the dialog', async () => {
    await openGuide(browser);
    await clickButton(browser, 'Share feedback');
    await waitForTexts(
      browser,
      'What do you think about Quorvel?',
      'Please leave your email if you\u2019re comfortable being contacted.',
    );
    await feedbackField().setValue('Great app & more: 100% + ünïcödé');
    await emailField().setValue('me@example.com');
    await screenshot(browser, '33-feedback');
    await clickButton(browser, 'Send');
    await waitForGone(browser, 'textarea[placeholder="Tell us what you think"]');
    await browser.waitUntil(async () => received.length === 1, {
      timeout: 10_000,
      timeoutMsg: 'the form never got the feedback',
    });
    expect(received[0]).toBe(
      '/forms/d/e/e2e-form/formResponse?entry.1706111324=Great+app+%26+more%3A+100%25+%2B+%C3%BCn%C3%AFc%C3%B6d%C3%A9&entry.206001505=me%40example.com',
    );

    await replaceServices(browser, { open_link: null });
    await clickButton(browser, 'Share feedback');
    expect(await feedbackField().getValue()).toBe('Great app & more: 100% + ünïcödé');
    await browser.$('//a[normalize-space(.)="Join our discord"]').click();
    await browser.waitUntil(async () => (await serviceCalls(browser)).length === 1, {
      timeoutMsg: 'the community link was not handed to the shell',
    });
    expect((await serviceCalls(browser))[0]).toEqual({
      service: 'open_link',
      args: { url: 'https://community.example.org/invite' },
    });
    await clickButton(browser, 'Close');
  });

  it('says so when the feedback cannot reach the form, keeping the texts', async () => {
    await close();
    await clickButton(browser, 'Share feedback');
    await clickButton(browser, 'Send');
    await waitForTexts(browser, 'Feedback could not be sent');
    await clickButton(browser, 'Share feedback');
    expect(await feedbackField().getValue()).toBe('Great app & more: 100% + ünïcödé');
    expect(received).toHaveLength(1);
  });
});

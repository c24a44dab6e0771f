// The main road through the real window: home screen, opening a project
// folder, the error and empty screens, creating a guide, and a path that
// matches no page. Each page is photographed for reviewers.
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  Browser,
  Fixtures,
  clickButton,
  currentPath,
  openFolder,
  openPage,
  pageText,
  projectConfig,
  replaceFolderDialog,
  screenshot,
  startApp,
  stopApp,
  waitForTexts,
} from './support';

describe('the application window', () => {
  let browser: Browser;
  const fixtures = new Fixtures();
  const project = fixtures.folder('project', {
    'quorvel.json': projectConfig,
    'docs/intro.md': '# Intro\n',
    'docs/setup.md': '',
  });
  const other = fixtures.folder('other', { 'quorvel.json': projectConfig, 'docs/other.md': '' });
  const noProject = fixtures.folder('no-project', { 'README.md': 'not a project' });
  const noGuides = fixtures.folder('no-guides', {
    'quorvel.json': JSON.stringify({ directory: 'guides', exclude: [] }),
  });
  const empty = fixtures.folder('empty', { 'quorvel.json': projectConfig, 'docs/': '' });

  beforeAll(async () => {
    browser = await startApp();
  });

  afterAll(async () => {
    await stopApp(browser);
    fixtures.remove();
  });

  it('opens at the home screen with the product name, tagline and version', async () => {
    await openPage(browser, '/');
    await waitForTexts(
      browser,
      'Quorvel',
      'Reliable code walkthroughs for your team',
      'Open a folder',
      'Version 0.2.10',
    );
    expect(await browser.getTitle()).toBe('Quorvel');
    expect(await browser.execute(() => [window.innerWidth, window.innerHeight])).toEqual([1600, 1100]);
    await screenshot(browser, '01-home');
  });

  it('cancelling the folder picker stays on the home screen', async () => {
    await openPage(browser, '/');
    await waitForTexts(browser, 'Open a folder');
    await replaceFolderDialog(browser, null);
    await clickButton(browser, 'Open a folder');
    await browser.pause(500);
    expect(await currentPath(browser)).toBe('/');
  });

  it('opening a project folder lists its guides (the first of several chosen folders)', async () => {
    await openPage(browser, '/');
    await waitForTexts(browser, 'Open a folder');
    await replaceFolderDialog(browser, [project, other]);
    await clickButton(browser, 'Open a folder');
    await waitForTexts(browser, 'Quorvels', 'All docs', 'Create doc', 'intro.md', 'setup.md');
    expect(await currentPath(browser)).toBe('/docs');
    expect(await pageText(browser)).not.toContain('other.md');
    await screenshot(browser, '02-guide-list');
  });

  it('"Create doc" creates an empty guide that then appears in the list', async () => {
    await openFolder(browser, project);
    await waitForTexts(browser, 'intro.md');
    await clickButton(browser, 'Create doc');
    await waitForTexts(browser, 'Create a guide', 'Enter the name for your guide', 'Cancel', 'Create');
    const field = browser.$('[role="dialog"] input');
    await field.waitForDisplayed({ timeout: 10_000 });
    await field.setValue('walkthrough');
    await screenshot(browser, '03-create-dialog');
    await clickButton(browser, 'Create');
    await waitForTexts(browser, 'walkthrough.md');
    const created = join(project, 'docs', 'walkthrough.md');
    expect(existsSync(created)).toBe(true);
    expect(readFileSync(created, 'utf8')).toBe('');
    await browser.waitUntil(async () => !(await browser.$('[role="dialog"]').isExisting()), {
      timeout: 10_000,
      timeoutMsg: '"Create" did not close the dialog',
    });
    await screenshot(browser, '04-guide-created');
  });

  it('a guide row opens the guide page, whose "Docs" link returns to the list', async () => {
    const unusual = fixtures.folder('café', { 'quorvel.json': projectConfig, 'docs/文档.md': '# 文档\n' });
    await openFolder(browser, unusual);
    await waitForTexts(browser, '文档.md');
    await browser.$('//*[normalize-space(text())="文档.md"]').click();
    await browser.waitUntil(async () => /^\/write\/[^/]+\/[^/]+$/.test(await currentPath(browser)), {
      timeout: 10_000,
      timeoutMsg: 'the row did not lead to /write/:path/:name',
    });
    const docs = browser.$('//a[normalize-space(.)="Docs"]');
    await docs.waitForClickable({ timeout: 20_000 });
    await screenshot(browser, '09-guide-page');
    await docs.click();
    await waitForTexts(browser, 'All docs', '文档.md');
    expect(await currentPath(browser)).toBe('/docs');
  });

  it('"Cancel" closes the create dialog without creating anything', async () => {
    await openFolder(browser, project);
    await waitForTexts(browser, 'intro.md');
    await clickButton(browser, 'Create doc');
    await waitForTexts(browser, 'Create a guide');
    await browser.$('[role="dialog"] input').setValue('never');
    await clickButton(browser, 'Cancel');
    await browser.waitUntil(async () => !(await browser.$('[role="dialog"]').isExisting()), { timeout: 10_000 });
    expect(existsSync(join(project, 'docs', 'never.md'))).toBe(false);
  });

  it.each([
    {
      screen: 'a folder without a project',
      folder: () => noProject,
      texts: [
        'Opps! Could not find a Quorvel project.',
        "This directory doesn't contain a quorvel.json config file.",
        'Please setup a Quorvel project using the getting started guide.',
      ],
      shot: '05-no-project',
    },
    {
      screen: 'a missing guides directory',
      folder: () => noGuides,
      texts: [
        "Opps! Directory doesn't exist.",
        "This directory configured in quorvel.json config file doesn't exist.",
        'Please create the directory and try again.',
      ],
      shot: '06-guides-folder-missing',
    },
  ])('$screen shows its error screen, and "Go back" returns home', async ({ folder, texts, shot }) => {
    await openFolder(browser, folder());
    await waitForTexts(browser, ...texts, 'Go back');
    await screenshot(browser, shot);
    await clickButton(browser, 'Go back');
    await waitForTexts(browser, 'Reliable code walkthroughs for your team');
    expect(await currentPath(browser)).toBe('/');
  });

  it('an empty guides directory shows the empty screen, whose button lists a guide added meanwhile', async () => {
    await openFolder(browser, empty);
    await waitForTexts(
      browser,
      'Your quorvels directory is empty',
      'Please create your first empty markdown file (e.g introduction.md) under your guides directory to get started.',
      "I've created an empty file",
    );
    await screenshot(browser, '07-empty-guides');
    writeFileSync(join(empty, 'docs', 'introduction.md'), '');
    await clickButton(browser, "I've created an empty file");
    // The empty screen's own text names introduction.md too: wait for the list itself.
    await browser.waitUntil(async () => !(await pageText(browser)).includes('Your quorvels directory is empty'), {
      timeout: 20_000,
      timeoutMsg: 'the empty screen stayed after the guide was added',
    });
    await waitForTexts(browser, 'introduction.md');
  });

  it('opening /docs with no folder chosen returns to the home screen', async () => {
    await openPage(browser, '/docs');
    await waitForTexts(browser, 'Open a folder');
    expect(await currentPath(browser)).toBe('/');
  });

  it('a path that matches no page shows the empty frame', async () => {
    await openPage(browser, '/nothing-here');
    await browser.waitUntil(
      async () => browser.execute(() => document.getElementById('root')?.childElementCount !== 0),
      {
        timeout: 10_000,
        timeoutMsg: 'the frame never rendered',
      },
    );
    await browser.pause(300);
    expect((await pageText(browser)).trim()).toBe('');
    expect(await currentPath(browser)).toBe('/nothing-here');
    // The frame's own background (gray 2) fills the window.
    const background = await browser.execute(() => {
      for (let at = document.elementFromPoint(800, 550); at; at = at.parentElement) {
        const color = getComputedStyle(at).backgroundColor;
        if (color !== 'rgba(0, 0, 0, 0)' && color !== 'transparent') return color;
      }
      return 'none';
    });
    expect(background).toBe('rgb(24, 25, 23)');
    await screenshot(browser, '08-no-route');
  });
});

// Starting like a desktop application: a folder given on the command line
// opens at start, and folders opened before are offered on the home screen
// after a restart, a folder that has gone dimmed and removable.
import { rmSync } from 'node:fs';
import { afterAll, afterEach, describe, expect, it } from 'vitest';
import {
  Browser,
  Fixtures,
  currentPath,
  openFolder,
  openPage,
  projectConfig,
  screenshot,
  startApp,
  stopApp,
  waitForSettledLayout,
  waitForTexts,
} from './support';

const fixtures = new Fixtures();
const project = fixtures.folder('recent-project', { 'quorvel.json': projectConfig, 'docs/walkthrough.md': '' });
const gone = fixtures.folder('gone-project', { 'quorvel.json': projectConfig, 'docs/': '' });
const noProject = fixtures.folder('plain-folder', { 'README.md': 'no project here' });

let browser: Browser | undefined;
afterEach(async () => {
  await stopApp(browser);
  browser = undefined;
});
afterAll(() => fixtures.remove());

/** The recent-project rows as [path, dimmed], top to bottom. */
async function recentRows(app: Browser): Promise<[string, boolean][]> {
  const rows: { path: string; dimmed: boolean }[] = await app.execute(() =>
    Array.from(document.querySelectorAll('.recentProject')).map((row) => ({
      path: row.querySelector('.recentProjectPath')?.textContent ?? '',
      dimmed: row.classList.contains('missing'),
    })),
  );
  return rows.map(({ path, dimmed }) => [path, dimmed]);
}

describe('a folder on the command line', () => {
  it.each([
    [project, 'walkthrough.md', 'All docs'],
    [noProject, 'Opps! Could not find a Quorvel project.', 'Go back'],
  ])('%s opens at start as if picked', async (folder, ...texts) => {
    browser = await startApp('QUORVEL_BINARY', [folder]);
    await openPage(browser, '/');
    await waitForTexts(browser, ...texts);
    expect(await currentPath(browser)).toBe('/docs');
    // Handed over once: the home screen stays when visited again.
    await openPage(browser, '/');
    await waitForTexts(browser, 'Open a folder');
    await browser.pause(300);
    expect(await currentPath(browser)).toBe('/');
  });
});

describe('recent projects', () => {
  it('lists folders opened before a restart, newest first, and opens one with a click', async () => {
    browser = await startApp();
    await openFolder(browser, gone);
    await openFolder(browser, project);
    await waitForTexts(browser, 'walkthrough.md');
    await stopApp(browser);
    rmSync(gone, { recursive: true });

    browser = await startApp();
    await openPage(browser, '/');
    await waitForTexts(browser, 'Recent projects', project);
    expect((await recentRows(browser)).slice(0, 2)).toEqual([
      [project, false],
      [gone, true],
    ]);
    await screenshot(browser, '20-home-recent-projects');

    await browser.$(`button[aria-label=${JSON.stringify(`Remove ${gone} from the recent projects`)}]`).click();
    await browser.waitUntil(async () => !(await recentRows(browser!)).some(([path]) => path === gone), {
      timeout: 10_000,
      timeoutMsg: 'the removed folder stayed in the list',
    });

    await waitForSettledLayout(browser);
    await browser.$('.recentProject .recentProjectOpen').click();
    await waitForTexts(browser, 'All docs', 'walkthrough.md');
    expect(await currentPath(browser)).toBe('/docs');
  });
});

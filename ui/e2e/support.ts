// Shared pieces of the end-to-end tests: one WebDriver session on the real
// application, page helpers that wait on what the page shows, project
// fixtures on disk, and screenshots for reviewers.
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { remote } from 'webdriverio';

export const appUrl = 'quorvel://localhost/';
export type Browser = WebdriverIO.Browser;

function required(name: string): string {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set: run the suite through scripts/e2e.sh`);
  return value;
}

/** Starts the WebKit program `binary` under WebKitWebDriver in automation mode, with `args`. */
async function startDriven(browserName: string, binary: string, args: string[]): Promise<Browser> {
  const browser = await remote({
    hostname: '127.0.0.1',
    port: Number(required('QUORVEL_DRIVER_PORT')),
    path: '/',
    logLevel: 'warn',
    connectionRetryTimeout: 30_000,
    connectionRetryCount: 1,
    capabilities: {
      browserName,
      'wdio:enforceWebDriverClassic': true,
      'webkitgtk:browserOptions': { binary, args: ['--automation', ...args] },
    } as WebdriverIO.Capabilities,
  });
  await browser.setTimeout({ pageLoad: 15_000, script: 15_000 });
  return browser;
}

/**
 * Starts the application under WebKitWebDriver with --automation and `args`:
 * build/quorvel, or the program named by the environment variable `binaryVariable`.
 */
export function startApp(binaryVariable = 'QUORVEL_BINARY', args: string[] = []): Promise<Browser> {
  return startDriven('quorvel', required(binaryVariable), args);
}

/**
 * Starts WebKit's own small browser (MiniBrowser, named by QUORVEL_SITE_BROWSER)
 * under WebKitWebDriver, for pages that are not the application's.
 */
export function startSiteBrowser(): Promise<Browser> {
  return startDriven('MiniBrowser', required('QUORVEL_SITE_BROWSER'), []);
}

/** Ends the session; the application quits with its last window. */
export async function stopApp(browser: Browser | undefined): Promise<void> {
  if (browser) await browser.deleteSession();
}

export function pageText(browser: Browser): Promise<string> {
  return browser.execute(() => document.body.innerText);
}

/** Waits until the page shows every one of `texts`; on failure says what it showed. */
export async function waitForTexts(browser: Browser, ...texts: string[]): Promise<void> {
  let shown = '';
  try {
    await browser.waitUntil(
      async () => {
        shown = await pageText(browser);
        return texts.every((text) => shown.includes(text));
      },
      { timeout: 20_000, interval: 100 },
    );
  } catch {
    const path = await currentPath(browser).catch(() => '?');
    throw new Error(`the page (${path}) never showed ${JSON.stringify(texts)}; it showed ${JSON.stringify(shown)}`);
  }
}

/**
 * Waits until nothing on the page matches the CSS `selector`. Asked of the
 * page itself: a WebDriver element lookup can meet an element as it is being
 * removed and fail on the stale node.
 */
export async function waitForGone(browser: Browser, selector: string, timeout = 10_000): Promise<void> {
  await browser.waitUntil(() => browser.execute((css) => document.querySelector(css) === null, selector), {
    timeout,
    timeoutMsg: `${selector} is still on the page`,
  });
}

export function currentPath(browser: Browser): Promise<string> {
  return browser.execute(() => window.location.pathname);
}

/** Opens the app at `path` (a full page load: stores start empty). */
export async function openPage(browser: Browser, path: string): Promise<void> {
  await browser.url(new URL(path, appUrl).href);
}

/** The button whose visible text is `label`. */
export function button(browser: Browser, label: string) {
  return browser.$(`//button[normalize-space(.)=${JSON.stringify(label)}]`);
}

/** Waits until the page's images and fonts are in and two frames have been drawn, so nothing moves under a click. */
export async function waitForSettledLayout(browser: Browser): Promise<void> {
  await browser.waitUntil(
    () =>
      browser.execute(
        () =>
          document.readyState === 'complete' &&
          document.fonts.status === 'loaded' &&
          Array.from(document.images).every((image) => image.complete),
      ),
    { timeout: 20_000, interval: 50, timeoutMsg: 'the page never finished loading its images and fonts' },
  );
  await browser.executeAsync((done: () => void) => requestAnimationFrame(() => requestAnimationFrame(() => done())));
}

/**
 * Waits until the element matching `selector` holds the focus. A dialog or
 * popover moves the focus in once it has mounted, which on a loaded machine is
 * a frame or more after the field shows. The element is looked up anew at
 * each try, and a failure names the element that holds the focus instead.
 */
export async function waitForFocus(browser: Browser, selector: string, what: string): Promise<void> {
  const focused = () => browser.execute((wanted: string) => document.activeElement?.matches(wanted) ?? false, selector);
  await browser.waitUntil(focused, { timeout: 10_000 }).catch(async () => {
    const holder = await browser.execute(() => document.activeElement?.outerHTML.slice(0, 200) ?? 'nothing');
    throw new Error(`${what} did not take the focus; it is on ${holder}`);
  });
}

export async function clickButton(browser: Browser, label: string): Promise<void> {
  const target = button(browser, label);
  await target.waitForClickable({ timeout: 10_000 });
  await waitForSettledLayout(browser);
  await target.click();
}

/**
 * Answers shell services on the page side: each service named in `answers`
 * gets that value and its arguments are recorded in `window.serviceCalls`;
 * every other message goes to the shell as before. Lasts until the next page load.
 */
export async function replaceServices(browser: Browser, answers: Record<string, unknown>): Promise<void> {
  await browser.execute((table: Record<string, unknown>) => {
    type Handler = { postMessage(message: unknown): Promise<unknown> };
    type Page = {
      webkit: { messageHandlers: { quorvel: Handler } };
      keptDialogHandler?: Handler;
      serviceCalls?: unknown[];
    };
    const page = window as unknown as Page;
    const handler = page.webkit.messageHandlers.quorvel;
    const original =
      (page.keptDialogHandler as { original?: Handler['postMessage'] } | undefined)?.original ??
      handler.postMessage.bind(handler);
    page.serviceCalls = [];
    handler.postMessage = (message: unknown) => {
      const { service, args } = (message ?? {}) as { service?: string; args?: unknown };
      if (service === undefined || !(service in table)) return original(message);
      page.serviceCalls!.push({ service, args });
      return Promise.resolve(JSON.stringify({ ok: table[service] }));
    };
    (handler as { original?: Handler['postMessage'] } & Handler).original = original;
    // The handler's script wrapper can be collected and made afresh, losing the
    // replacement; a reference from the page keeps this one alive.
    page.keptDialogHandler = handler;
  }, answers);
}

/** The replaced shell services the page asked for since the last `replaceServices`. */
export type ServiceCall = { service: string; args: Record<string, unknown> };

export function serviceCalls(browser: Browser): Promise<ServiceCall[]> {
  return browser.execute(() => (window as unknown as { serviceCalls?: ServiceCall[] }).serviceCalls ?? []);
}

/** Replaces the native folder dialog on the page side with one that answers `chosen`. */
export function replaceFolderDialog(browser: Browser, chosen: string[] | null): Promise<void> {
  return replaceServices(browser, { dialog_open: chosen });
}

/** From a fresh home screen, picks `folder` through "Open a folder". */
export async function openFolder(browser: Browser, folder: string): Promise<void> {
  await openPage(browser, '/');
  await waitForTexts(browser, 'Open a folder');
  await replaceFolderDialog(browser, [folder]);
  await clickButton(browser, 'Open a folder');
  try {
    await browser.waitUntil(async () => (await currentPath(browser)) === '/docs', { timeout: 20_000 });
  } catch {
    const state = await browser.execute(() => ({
      path: location.pathname,
      text: document.body.innerText.slice(0, 200),
      dialogReplaced: 'keptDialogHandler' in window,
    }));
    throw new Error(`"Open a folder" did not lead to /docs: ${JSON.stringify(state)}`);
  }
}

export async function screenshot(browser: Browser, name: string): Promise<void> {
  const folder = process.env.QUORVEL_SCREENSHOTS;
  if (!folder) return;
  mkdirSync(folder, { recursive: true });
  // Let the page paint what it shows now before the capture.
  await browser.executeAsync((done: () => void) => requestAnimationFrame(() => requestAnimationFrame(() => done())));
  await browser.pause(200);
  await browser.saveScreenshot(join(folder, `${name}.png`));
}

/** Project folders on disk, removed by `remove`. */
export class Fixtures {
  readonly root = mkdtempSync(join(tmpdir(), 'quorvel-e2e-'));

  /** A folder holding `files` (relative path → content); a path ending in "/" is a folder. */
  folder(name: string, files: Record<string, string>): string {
    const folder = join(this.root, name);
    mkdirSync(folder, { recursive: true });
    for (const [path, content] of Object.entries(files)) {
      if (path.endsWith('/')) mkdirSync(join(folder, path), { recursive: true });
      else {
        mkdirSync(join(folder, path, '..'), { recursive: true });
        writeFileSync(join(folder, path), content);
      }
    }
    return folder;
  }

  remove(): void {
    rmSync(this.root, { recursive: true, force: true });
  }
}

export const projectConfig = JSON.stringify({ directory: 'docs', exclude: [] });

/** From a fresh home screen, opens `project` and its guide `guide` (a file name in the guide list), and waits for the editor. */
export async function openGuideOf(browser: Browser, project: string, guide: string): Promise<void> {
  await openFolder(browser, project);
  await waitForTexts(browser, guide);
  await browser.$(`//*[normalize-space(text())=${JSON.stringify(guide)}]`).click();
  await waitForTexts(browser, `/ ${guide}`);
  await browser.$('.guide-editor .tiptap').waitForExist({ timeout: 10_000 });
}

/** Types `text` at the end of the guide, as a user who clicked there would. */
export async function typeAtGuideEnd(browser: Browser, text: string): Promise<void> {
  await browser.execute(() => {
    const editor = (
      document.querySelector('.guide-editor .ProseMirror') as unknown as {
        editor: { commands: { focus(at: string): void } };
      }
    ).editor;
    editor.commands.focus('end');
  });
  await browser.keys(text);
}

/** The `q` quantile (0 to 1) of measured times. */
export const quantile = (values: number[], q: number) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
};

/** Median, 95th percentile and maximum of measured times, for a measurement's report. */
export const summary = (values: number[]) =>
  `median ${quantile(values, 0.5).toFixed(1)} ms, p95 ${quantile(values, 0.95).toFixed(1)} ms, ` +
  `max ${quantile(values, 1).toFixed(1)} ms (n=${values.length})`;

/** Intervals between frames while `selector`'s element scrolls by `step` px each frame, for `frames` frames. */
export function scrollFrames(browser: Browser, selector: string, step: number, frames: number): Promise<number[]> {
  return browser.executeAsync(
    (css: string, by: number, count: number, done: (intervals: number[]) => void) => {
      const element = document.querySelector(css) as HTMLElement;
      const intervals: number[] = [];
      let last = performance.now();
      const frame = () => {
        const now = performance.now();
        intervals.push(now - last);
        last = now;
        if (intervals.length > count) return done(intervals.slice(1));
        element.scrollTop += by;
        element.dispatchEvent(new WheelEvent('wheel', { deltaY: by, bubbles: true, cancelable: true }));
        requestAnimationFrame(frame);
      };
      requestAnimationFrame(frame);
    },
    selector,
    step,
    frames,
  );
}

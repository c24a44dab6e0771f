// Seeded random user actions on the guide page of a small project: typing in
// the editor and the quick search, formatting, link mode and picks, the tree,
// symbol links, saves, leaving and coming back, undo and redo. After every
// action the page must show the app, have raised no uncaught error, answer the
// driver, and after "Saved" the guide file must hold what the editor holds.
// By default only fixed seeds run, each for a fixed number of actions; an
// exploratory run follows when QUORVEL_RANDOM_SEED or QUORVEL_RANDOM_SECONDS is set.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { documentToMarkdown, markdownToDocument, type DocNode } from '../src/guide-format/format';
import { savedForm } from '../src/guide-format/savedForm';
import { type Action, type Avoid, describeAction, nextAction, Random } from './random-actions';
import {
  Browser,
  Fixtures,
  currentPath,
  openFolder,
  projectConfig,
  replaceServices,
  screenshot,
  serviceCalls,
  startApp,
  stopApp,
} from './support';

/**
 * Seeds that once found a fault, each replayed for a few actions past the one
 * that failed: seed 1 typed "-" into the quick search at action 81, which
 * blanked the window. (Seed 2058127648 pressed the formatting menu where it
 * lay over the pane divider's grip at action 324, which closed the menu; its
 * replay takes six minutes, so menus.test.tsx keeps that case instead.)
 */
const FIXED_SEEDS: { seed: number; actions: number }[] = [{ seed: 1, actions: 85 }];

/** Further seeds the default run replays after FIXED_SEEDS (about two and a half minutes in all). */
const DEFAULT_SEEDS: { seed: number; actions: number }[] = [{ seed: 20261215, actions: 60 }];

/**
 * The exploratory run, only when asked: QUORVEL_RANDOM_SEED is its seed (a
 * number, or "time" for one from the clock, the default) and
 * QUORVEL_RANDOM_SECONDS how long it lasts (120 by default).
 */
function exploratoryRun(env: NodeJS.ProcessEnv): { seed: number; seconds: number } | null {
  const { QUORVEL_RANDOM_SEED: seed = 'time', QUORVEL_RANDOM_SECONDS: seconds } = env;
  if (env.QUORVEL_RANDOM_SEED === undefined && seconds === undefined) return null;
  const run = { seed: seed === 'time' ? Date.now() % 2 ** 32 : Number(seed), seconds: Number(seconds ?? 120) };
  if (!Number.isInteger(run.seed) || run.seed < 0 || !(run.seconds > 0))
    throw new Error(
      `QUORVEL_RANDOM_SEED must be a whole number or "time" and QUORVEL_RANDOM_SECONDS a number of seconds`,
    );
  return run;
}
const exploratory = exploratoryRun(process.env);
// Comma-separated, while a known fault is fixed elsewhere: "searchDash", "ctrlK".
const avoid: Avoid = Object.fromEntries(
  (process.env.QUORVEL_RANDOM_AVOID ?? '')
    .split(',')
    .filter(Boolean)
    .map((name) => [name, true]),
);

const greetId = 'root:export_statement:function_declaration:greet:identifier:greet';
const areaId = 'root:export_statement:function_declaration:area:identifier:area';
const guideText =
  '# Tour\n\nStart at [greet](0), then [area](1).\n\nSome *text* with **bold**, `code` and a [site](https://example.com).\n\n- one\n- two\n\n' +
  `[0]: quorvels||0.2||src/greet.js||${greetId}\n[1]: quorvels||0.2||src/shapes/area.ts||${areaId}\n`;
const projectFiles = {
  'quorvel.json': projectConfig,
  'docs/tour.md': guideText,
  'docs/other.md': 'Another guide.\n',
  'src/greet.js':
    "export function greet(name) {\n  return 'Hello, ' + name;\n}\n\nexport const shout = (s) => s + '!';\n",
  'src/shapes/area.ts':
    'export interface Box { width: number; height: number }\n\nexport function area(box: Box): number {\n  return box.width * box.height;\n}\n',
  'src/lib/point.rs':
    'pub struct Point {\n    pub x: i32,\n    pub y: i32,\n}\n\nimpl Point {\n    pub fn sum(&self) -> i32 {\n        self.x + self.y\n    }\n}\n',
  'src/lib/style.css': '.card { color: red; }\n',
  'README.md': 'readme\n',
};

class Fault extends Error {}

/** What the page shows, read in one round trip. */
interface PageState {
  path: string;
  frameChildren: number;
  text: number;
  header: boolean;
  editor: boolean;
  readOnly: boolean;
  errors: string[];
  watched: boolean;
}

describe('seeded random actions on the guide page', () => {
  let browser: Browser;
  const fixtures = new Fixtures();

  beforeAll(async () => {
    browser = await startApp();
  });
  afterAll(async () => {
    await stopApp(browser);
    fixtures.remove();
  });

  /** Records uncaught errors and unhandled rejections of this page load in `window.randomWatch`. */
  const watchPage = () =>
    browser.execute(() => {
      const page = window as unknown as { randomWatch?: { errors: string[] } };
      if (page.randomWatch) return;
      const watch = (page.randomWatch = { errors: [] as string[] });
      window.addEventListener('error', (event) =>
        watch.errors.push(`error: ${event.message} (${event.filename}:${event.lineno}:${event.colno})`),
      );
      window.addEventListener('unhandledrejection', (event) => {
        const reason = event.reason as { stack?: string } | undefined;
        watch.errors.push(`unhandled rejection: ${reason?.stack ?? String(event.reason)}`);
      });
    });

  const pageState = (): Promise<PageState> =>
    browser.execute(() => {
      const frame = document.querySelector('#root .rootFrame');
      const watch = (window as unknown as { randomWatch?: { errors: string[] } }).randomWatch;
      return {
        path: location.pathname,
        frameChildren: frame?.childElementCount ?? -1,
        text: document.body.innerText.trim().length,
        header: document.querySelector('.guideHeader') !== null,
        editor: document.querySelector('.guide-editor .tiptap') !== null,
        readOnly: document.querySelector('.guide-editor-notice') !== null,
        errors: watch?.errors ?? [],
        watched: watch !== undefined,
      };
    });

  /** The editor's document as the page's editor holds it, or null without an editor. */
  const editorDoc = () =>
    browser.execute(() => {
      const dom = document.querySelector('.guide-editor .tiptap') as
        (Element & { editor?: { getJSON(): unknown } }) | null;
      return (dom?.editor?.getJSON() ?? null) as unknown;
    }) as Promise<DocNode | null>;

  const frames = () =>
    browser.executeAsync((done: () => void) => requestAnimationFrame(() => requestAnimationFrame(() => done())));

  /** Polls `check` until it is true or `ms` pass; says which. */
  async function within(ms: number, check: () => Promise<boolean>): Promise<boolean> {
    return browser.waitUntil(check, { timeout: ms, interval: 50 }).then(
      () => true,
      () => false,
    );
  }

  const guideEditor = () => browser.$('.guide-editor .tiptap');
  const searchInput = () => browser.$('input[placeholder="Search files..."]');
  const count = (css: string) => browser.execute((selector: string) => document.querySelectorAll(selector).length, css);

  /** Leaves the page without its unload prompt (the next full load must not wait on a native dialog). */
  const skipUnloadPrompt = () =>
    browser.execute(() => window.addEventListener('beforeunload', (event) => event.stopImmediatePropagation(), true));

  /**
   * Clicks `element` as a user would; a menu drawn over it takes the click
   * instead, and one scrolled out of its pane cannot be reached, neither of
   * which is a fault.
   */
  async function clickUnlessCovered(element: WebdriverIO.Element): Promise<void> {
    try {
      await element.click();
    } catch (error) {
      const message = String(error);
      if (!message.includes('element click intercepted') && !message.includes('did not become interactable'))
        throw error;
    }
  }

  /**
   * Clicks `element` as a user would, false when the page took the click: an
   * open list (the block kind's, opened by an earlier click on the menu) makes
   * the rest of the page inert until it has closed, and a click outside it only closes it.
   */
  async function clickUnlessInert(element: WebdriverIO.Element): Promise<boolean> {
    const inert = () =>
      browser.execute(
        () =>
          document.querySelector('.bubbleSelectContent') !== null ||
          getComputedStyle(document.body).pointerEvents === 'none',
      );
    // A list closing lets the page go again a moment later.
    if (!(await inert()) || (await within(500, async () => !(await inert())))) {
      await element.click();
      return true;
    }
    await browser.keys('Escape');
    return false;
  }

  async function openTour(): Promise<void> {
    await browser.$('//*[normalize-space(text())="tour.md"]').click();
    if (!(await within(20_000, async () => (await pageState()).editor)))
      throw new Fault('the guide did not open from the guide list');
  }

  /** One run: a fresh copy of the project, `limit` actions or until `deadline`. */
  async function run(seed: number, limit: number, deadline: number): Promise<number> {
    const project = fixtures.folder(`random-${seed}-${Date.now()}`, projectFiles);
    const guideFile = join(project, 'docs/tour.md');
    const random = new Random(seed);
    const history: string[] = [];
    // The text the app itself last wrote to the guide file, once it has.
    let written: string | null = null;
    let index = 0;

    const disk = () => readFileSync(guideFile, 'utf8');
    // The guide file's text when the guide was last opened.
    let loaded = '';
    /** A document as saving it and reading the file again gives it, printed for comparing. */
    const asSaved = (doc: DocNode) => JSON.stringify(savedForm(doc));
    const fileDoc = (text: string) => JSON.stringify(markdownToDocument(text));
    /**
     * Whether the file `text` holds the document `held`: read back, the file
     * gives the document's saved form; a file still holding the text it was
     * opened with (a save before any edit keeps it) reads as the same document.
     */
    const holds = (text: string, held: DocNode) =>
      fileDoc(text) === asSaved(held) || (text === loaded && asSaved(markdownToDocument(text)) === asSaved(held));

    async function reopen(): Promise<void> {
      await openTour();
      loaded = disk();
      await checkReopened();
    }

    async function check(): Promise<void> {
      // A session that no longer answers throws here, as does a closed window.
      let state = await pageState();
      if (!state.watched) throw new Fault('the page loaded again by itself');
      const blank = (s: PageState) =>
        s.frameChildren <= 0 ||
        s.text === 0 ||
        (s.path.startsWith('/write/') && (!s.header || !s.editor)) ||
        (s.path !== '/docs' && !s.path.startsWith('/write/'));
      if (blank(state)) {
        // Between pages the frame is empty for a moment; a fault stays so.
        await within(3_000, async () => !blank((state = await pageState())));
        if (blank(state)) throw new Fault(`the window is blank or lost its page: ${JSON.stringify(state)}`);
      }
      if (state.errors.length > 0) throw new Fault(`uncaught errors:\n${state.errors.join('\n')}`);
      if (state.readOnly) throw new Fault('the guide opened read-only');
    }

    async function typeInEditor(text: string): Promise<void> {
      const parts = text.split('\n');
      for (const [i, part] of parts.entries()) {
        if (i > 0) await browser.keys('Enter');
        // Typed through the element: the driver's bare key sequences drop a letter that repeats.
        if (part) await guideEditor().addValue(part);
      }
    }

    async function clickAt(css: string, at: { x: number; y: number }): Promise<boolean> {
      const element = browser.$(css);
      if (!(await element.isExisting())) return false;
      // The driver moves from the centre of the part of the element that the
      // window shows, so the offsets stay inside that part: an element taller
      // than the window (a long guide) is only partly shown.
      const shown = await browser.execute((selector: string) => {
        const box = document.querySelector(selector)?.getBoundingClientRect();
        if (!box) return null;
        return {
          width: Math.min(box.right, window.innerWidth) - Math.max(box.left, 0),
          height: Math.min(box.bottom, window.innerHeight) - Math.max(box.top, 0),
        };
      }, css);
      if (!shown || shown.width < 2 || shown.height < 2) return false;
      await element.click({
        x: Math.round((at.x - 0.5) * shown.width * 0.9),
        y: Math.round((at.y - 0.5) * shown.height * 0.9),
      });
      return true;
    }

    async function perform(action: Action): Promise<void> {
      const path = await currentPath(browser);
      if (path === '/docs' && action.kind !== 'docs') {
        // The guide list: every action but "docs" comes back into the guide first.
        await reopen();
      }
      switch (action.kind) {
        case 'type': {
          await clickAt('.guide-editor .tiptap', action.at);
          for (const key of action.arrows) await browser.keys(key);
          await typeInEditor(action.text);
          break;
        }
        case 'search': {
          if (action.open === 'keys') await browser.keys(['Control', 'k']);
          else if (!(await clickUnlessInert(await browser.$('input[aria-label="Search files"]').getElement()))) break;
          if (!(await within(5_000, () => searchInput().isDisplayed()))) {
            const focus = await browser.execute(() => document.activeElement?.className ?? '');
            throw new Fault(`the quick search did not open (${action.open}; the focus was on "${focus}")`);
          }
          await searchInput().addValue(action.text);
          await frames();
          for (let i = 0; i < action.downs; i++) await browser.keys('ArrowDown');
          await browser.keys(action.finish);
          // Enter with no row to choose leaves it open.
          if (action.finish === 'Enter' && !(await within(1_000, async () => !(await searchInput().isExisting()))))
            await browser.keys('Escape');
          if (!(await within(5_000, async () => !(await searchInput().isExisting()))))
            throw new Fault('the quick search did not close');
          break;
        }
        case 'format': {
          await clickUnlessCovered(await guideEditor().getElement());
          if (action.selection.via === 'drag') {
            const { start, length } = action.selection;
            await browser.execute(
              (at: number, size: number) => {
                const root = document.querySelector('.guide-editor .tiptap')!;
                const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
                const nodes: Text[] = [];
                for (let node = walker.nextNode(); node; node = walker.nextNode()) nodes.push(node as Text);
                const total = nodes.reduce((sum, node) => sum + node.length, 0);
                if (total === 0) return;
                let offset = Math.floor(at * total);
                for (const node of nodes) {
                  if (offset < node.length) {
                    document.getSelection()!.setBaseAndExtent(node, offset, node, Math.min(node.length, offset + size));
                    return;
                  }
                  offset -= node.length;
                }
              },
              start,
              length,
            );
          } else {
            for (let i = 0; i < action.selection.count; i++) await browser.keys(['Shift', 'ArrowLeft']);
          }
          const { how } = action;
          if (how.via === 'keys') {
            await browser.keys(['Control', how.key]);
            break;
          }
          // The menu shows for a selection it applies to; otherwise there is nothing to press.
          // A menu over a selection scrolled out of the editor's view is out of the user's reach too.
          const menuShown = () =>
            browser.execute(() => {
              const menu = document.querySelector('.FormattingMenu');
              if (menu === null || getComputedStyle(menu.closest('.menuHost')!).visibility !== 'visible') return false;
              const box = menu.getBoundingClientRect();
              const pane = document.querySelector('.guide-editor')!.getBoundingClientRect();
              return box.top >= Math.max(pane.top, 0) && box.bottom <= Math.min(pane.bottom, window.innerHeight);
            });
          if (!(await within(1_500, menuShown))) break;
          if (how.via === 'menu') {
            await browser.$(`[aria-label="${how.label}"]`).click();
          } else {
            await browser.$('[aria-label="Block kind"]').click();
            if (!(await within(5_000, async () => (await count('.bubbleSelectItem')) > 0)))
              throw new Fault('the block kind list did not open');
            const all = await browser.$$('.bubbleSelectItem').getElements();
            await all[how.item % all.length].click();
          }
          break;
        }
        case 'linkMode': {
          const button = browser.$('.linkModeButton');
          if ((await button.isExisting()) && (await button.isEnabled())) await button.click();
          break;
        }
        case 'pick': {
          const button = browser.$('.linkModeButton');
          if (!(await button.isExisting()) || !(await button.isEnabled())) break;
          if ((await button.getAttribute('aria-pressed')) !== 'true') await button.click();
          if (!(await within(10_000, async () => (await count('.linkableDecoration')) > 0)))
            throw new Fault('link mode marked no symbol');
          const before = documentToMarkdown((await editorDoc())!);
          const marks = await browser.$$('.linkableDecoration').getElements();
          const mark = marks[action.mark % marks.length];
          const name = await mark.getText();
          await mark.click();
          // The link goes in at the editor's selection; a selected link of the same symbol stays as it was.
          const changed = async () => documentToMarkdown((await editorDoc())!) !== before;
          if (!(await within(5_000, changed)) && !before.includes(`[${name}](`))
            throw new Fault(`the pick of "${name}" inserted no symbol link`);
          break;
        }
        case 'codeClick': {
          const before = await count('.guide-editor .symbol-link');
          if (!(await clickAt('.codeViewerEditor', action.at))) break;
          // A click in link mode may insert a link a moment later; wait for it so a save sees it.
          await within(700, async () => (await count('.guide-editor .symbol-link')) > before);
          break;
        }
        case 'tree': {
          const rows = await browser.$$('[role="treeitem"]').getElements();
          await clickUnlessCovered(rows[action.row % rows.length]);
          break;
        }
        case 'symbolLink': {
          const links = await browser.$$('.guide-editor .symbol-link').getElements();
          if (links.length === 0) break;
          await clickUnlessCovered(links[action.link % links.length]);
          break;
        }
        case 'save': {
          // A toast still shown from before is closed first, so the next one answers this save.
          // Its button gets the click itself: a pointer click lands on whatever is under the toast
          // if it is already on its way out.
          await browser.execute(() => document.querySelector<HTMLElement>('.ToastRoot button')?.click());
          if (!(await within(5_000, async () => !(await browser.$('.ToastRoot').isExisting()))))
            throw new Fault('the last toast did not close');
          if (action.via === 'keys') await browser.keys(['Control', 's']);
          else await browser.$('//button[normalize-space(.)="Save"]').click();
          let said = '';
          await within(15_000, async () => {
            said = await browser.execute(() => document.querySelector('.ToastRoot')?.textContent ?? '');
            return said !== '';
          });
          if (said.replace(/Ok$/, '') !== 'Saved')
            throw new Fault(`the save said ${JSON.stringify(said)}, not "Saved"`);
          // Read back, the file must give the editor's document.
          const held = (await editorDoc())!;
          const onDisk = disk();
          if (!holds(onDisk, held))
            throw new Fault(
              `after "Saved" the file differs from the editor:\nfile:   ${JSON.stringify(onDisk)}\neditor: ${JSON.stringify(documentToMarkdown(held))}\nread:   ${fileDoc(onDisk)}\nheld:   ${asSaved(held)}`,
            );
          written = onDisk;
          break;
        }
        case 'docs': {
          if (path === '/docs') {
            await reopen();
            break;
          }
          const doc = await editorDoc();
          const unsaved = !holds(disk(), doc!);
          await replaceServices(browser, { dialog_confirm: action.discard });
          await browser.$('//a[normalize-space(.)="Docs"]').click();
          const left = await within(3_000, async () => (await currentPath(browser)) === '/docs');
          const asked = (await serviceCalls(browser)).length > 0;
          if (left && unsaved && !asked) throw new Fault('left the guide with unsaved changes without asking');
          if (left && asked && !action.discard) throw new Fault('left the guide although told to stay');
          if (!left && !asked) throw new Fault('"Docs" neither left nor asked');
          if (!left && action.discard) throw new Fault('stayed on the guide although told to discard');
          break;
        }
        case 'undo':
          await browser.keys(['Control', 'z']);
          break;
        case 'redo':
          await browser.keys(['Control', 'Shift', 'z']);
          break;
      }
      await frames();
    }

    /** A guide reopened after the app wrote it shows what it wrote. */
    async function checkReopened(): Promise<void> {
      if (written === null || disk() !== written) return;
      const shown = (await editorDoc())!;
      if (asSaved(shown) !== asSaved(markdownToDocument(written)))
        throw new Fault(
          `the reopened guide differs from its file:\nfile:   ${JSON.stringify(written)}\nshown:  ${JSON.stringify(documentToMarkdown(shown))}`,
        );
    }

    if ((await currentPath(browser).catch(() => '')).startsWith('/write/')) await skipUnloadPrompt();
    await openFolder(browser, project);
    await watchPage();
    await reopen();
    try {
      await check();
      for (; index < limit && Date.now() < deadline; index++) {
        const action = nextAction(random, avoid);
        history.push(`${index}: ${describeAction(action)}`);
        await perform(action);
        await check();
      }
    } catch (error) {
      const report = [
        `random actions: seed ${seed} failed at action ${index}`,
        `last actions:\n  ${history.slice(-20).join('\n  ')}`,
        error instanceof Error
          ? error instanceof Fault
            ? error.message
            : (error.stack ?? error.message)
          : String(error),
        `rerun: QUORVEL_RANDOM_SEED=${seed} scripts/e2e.sh npx vitest run --config e2e/vitest.config.ts e2e/random-actions.e2e.ts`,
      ].join('\n');
      console.error(report);
      await screenshot(browser, `random-${seed}-${index}`).catch(() => {});
      throw new Error(report);
    }
    return index;
  }

  for (const { seed, actions } of FIXED_SEEDS) {
    it(`seed ${seed} (kept from a fault it found)`, async () => {
      expect(await run(seed, actions, Infinity)).toBe(actions);
    }, 240_000);
  }

  if (exploratory === null) {
    for (const { seed, actions } of DEFAULT_SEEDS) {
      it(`seed ${seed} for ${actions} actions`, async () => {
        expect(await run(seed, actions, Infinity)).toBe(actions);
      }, 240_000);
    }
  } else {
    const { seed, seconds } = exploratory;
    it(
      `seed ${seed} for ${seconds} s`,
      async () => {
        const started = Date.now();
        const done = await run(seed, Infinity, started + seconds * 1000);
        console.log(`random actions: seed ${seed}, ${done} actions in ${Math.round((Date.now() - started) / 1000)} s`);
        expect(done).toBeGreaterThan(0);
      },
      seconds * 1000 + 120_000,
    );
  }
});

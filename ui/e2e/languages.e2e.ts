// Python and Go files through the real window: link mode marks their
// symbols, a pick links a method into the guide as a "0.5" link, and a click
// on the link frames the method where it is now, after lines were inserted
// above it and after a method of the same shape was added before it.
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { Browser, Fixtures, openGuideOf, projectConfig, screenshot, startApp, stopApp, waitForTexts } from './support';

interface Case {
  language: string;
  file: string;
  source: string;
  /** Names link mode marks, the picked one among them. */
  marked: string[];
  picked: string;
  /** The start of the linked method's line. */
  methodLine: string;
  comment: string;
  /** The source with a method of the same shape as the linked one added before it. */
  addSameShaped: (source: string) => string;
}

// The setter shares its chain with the getter, and a deleter makes a third.
const python: Case = {
  language: 'Python',
  file: 'box.py',
  source: [
    'class Box:',
    '    def __init__(self, size):',
    '        self._size = size',
    '',
    '    @property',
    '    def size(self):',
    '        return self._size',
    '',
    '    @size.setter',
    '    def size(self, value):',
    '        self._size = value',
    '',
  ].join('\n'),
  marked: ['Box', '__init__', 'size'],
  picked: 'size',
  methodLine: '    def size(self, value):',
  comment: '#',
  addSameShaped: (source) =>
    source.replace(
      '    @size.setter',
      '    @size.deleter\n    def size(self):\n        del self._size\n\n    @size.setter',
    ),
};

const go: Case = {
  language: 'Go',
  file: 'shapes.go',
  source: [
    'package shapes',
    '',
    'type Circle struct{ R float64 }',
    'type Square struct{ Side float64 }',
    'type Triangle struct{ Base, Height float64 }',
    '',
    'func (c Circle) Area() float64 {',
    '\treturn 3.14 * c.R * c.R',
    '}',
    '',
    'func (s Square) Area() float64 {',
    '\treturn s.Side * s.Side',
    '}',
    '',
  ].join('\n'),
  marked: ['Circle', 'Square', 'Area'],
  picked: 'Area',
  methodLine: 'func (s Square) Area',
  comment: '//',
  addSameShaped: (source) =>
    source.replace(
      'func (s Square) Area',
      'func (t Triangle) Area() float64 {\n\treturn t.Base * t.Height / 2\n}\n\nfunc (s Square) Area',
    ),
};

/** The line number, from 1, of the line of `source` that starts with `start`. */
const lineOf = (source: string, start: string) => source.split('\n').findIndex((line) => line.startsWith(start)) + 1;

describe('linking in Python and Go files', () => {
  let browser: Browser;
  const fixtures = new Fixtures();
  const project = fixtures.folder('languages', {
    'quorvel.json': projectConfig,
    'docs/Python.md': '# Python\n\nSee \n',
    'docs/Go.md': '# Go\n\nSee \n',
    'src/box.py': python.source,
    'src/shapes.go': go.source,
  });

  beforeAll(async () => {
    browser = await startApp();
  });
  afterAll(async () => {
    await stopApp(browser);
    fixtures.remove();
  });

  const treeRow = (name: string) => browser.$(`//*[@role="treeitem"][normalize-space(.)=${JSON.stringify(name)}]`);
  const symbolLink = (name: string) =>
    browser.$(`//*[contains(@class, "symbol-link")][normalize-space(.)=${JSON.stringify(name)}]`);

  type Shown = { text: string; line: string };

  /** The marks of link mode and the framed range, each as its text and the line number drawn beside it. */
  function codeView(): Promise<{ marks: Shown[]; frame: Shown | null }> {
    return browser.execute(() => {
      const numbers = Array.from(document.querySelectorAll<HTMLElement>('.codeViewer .margin-view-overlays > div'));
      const shown = (element: Element) => {
        const top = (element.closest('.view-line') as HTMLElement | null)?.style.top;
        const number = numbers.find((line) => line.style.top === top)?.querySelector('.line-numbers');
        return { text: element.textContent ?? '', line: number?.textContent ?? '' };
      };
      const frame = document.querySelector('.myInlineDecoration');
      return {
        marks: Array.from(document.querySelectorAll('.linkableDecoration'), shown),
        frame: frame && shown(frame),
      };
    });
  }

  /** The framed range's text, once the frame is on `line`. */
  async function waitForFrame(line: number): Promise<string> {
    let frame: Shown | null = null;
    await browser
      .waitUntil(async () => (frame = (await codeView()).frame)?.line === String(line), { timeout: 20_000 })
      .catch(() => {
        throw new Error(`the code view never framed line ${line}; it showed ${JSON.stringify(frame)}`);
      });
    return frame!.text;
  }

  it.each([python, go])(
    '$language: marks symbols, links a method and opens it where it is after edits',
    async ({ language, file, source, marked, picked, methodLine, comment, addSameShaped }) => {
      const path = join(project, 'src', file);
      await openGuideOf(browser, project, `${language}.md`);
      await treeRow('src').waitForClickable({ timeout: 10_000 });
      await treeRow('src').click();
      await treeRow(file).waitForClickable({ timeout: 10_000 });
      await treeRow(file).click();

      const button = browser.$('button[aria-label="Insert code location"]');
      await button.waitForEnabled({ timeout: 20_000 });
      await button.click();
      const line = String(lineOf(source, methodLine));
      let marks: Shown[] = [];
      let index = -1;
      await browser
        .waitUntil(
          async () => {
            marks = (await codeView()).marks;
            // The method's own name on its line: the same name stands on other lines too.
            index = marks.findIndex((mark) => mark.text === picked && mark.line === line);
            return index >= 0;
          },
          { timeout: 20_000 },
        )
        .catch(() => {
          throw new Error(`link mode never marked ${picked} on line ${line}; it marked ${JSON.stringify(marks)}`);
        });
      expect(marks.map((mark) => mark.text)).toEqual(expect.arrayContaining(marked));
      await screenshot(browser, `50-languages-${language}-marks`);

      await browser.execute(
        (at: number) => document.querySelectorAll('.linkableDecoration')[at].setAttribute('data-pick', ''),
        index,
      );
      await browser.$('[data-pick]').click();
      await symbolLink(picked).waitForDisplayed({ timeout: 10_000 });
      await browser.keys(['Control', 's']);
      await waitForTexts(browser, 'Saved');
      expect(readFileSync(join(project, 'docs', `${language}.md`), 'utf8')).toMatch(
        new RegExp(`\\n\\[0\\]: quorvels\\|\\|0\\.5\\|\\|src/${file.replace('.', '\\.')}\\|\\|root:\\S+\\n?$`),
      );

      await symbolLink(picked).click();
      expect(await waitForFrame(lineOf(source, methodLine))).toBe(picked);

      const moved = Array.from({ length: 30 }, (_, i) => `${comment} note ${i}\n`).join('') + source;
      writeFileSync(path, moved);
      await symbolLink(picked).click();
      expect(await waitForFrame(lineOf(moved, methodLine))).toBe(picked);

      const joined = addSameShaped(moved);
      expect(lineOf(joined, methodLine)).toBeGreaterThan(lineOf(moved, methodLine));
      writeFileSync(path, joined);
      await symbolLink(picked).click();
      expect(await waitForFrame(lineOf(joined, methodLine))).toBe(picked);
      await screenshot(browser, `51-languages-${language}-opened`);
    },
  );
});

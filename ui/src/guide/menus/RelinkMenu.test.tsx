// @vitest-environment happy-dom
// Broken symbol links in the editor: the warning look from the link states,
// the relink menu a click on a missing link opens (its rows, keys, closing,
// the empty answer), and choosing a suggestion, which points the link at the
// new symbol under the suggestion's identifier version, keeps its text,
// reports the change and clears the look.
import type { Editor } from '@tiptap/core';
import { act, cleanup, fireEvent, render, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { SymbolSuggestion } from '../../backend/messages';
import { GuideEditor, type SymbolLookupOutcome } from '../GuideEditor';
import { LinkHealth } from '../linkHealth';
import { NO_SUGGESTIONS } from './RelinkMenu';

const suggestSymbols = vi.hoisted(() =>
  vi.fn<(filePath: string, id: string, version: string, name: string) => Promise<SymbolSuggestion[] | null>>(),
);
vi.mock('../../backend/client', () => ({ backendClient: { suggestSymbols } }));

const GUIDE =
  'See [greet](0) and [bye](1).\n\n\n[0]: quorvels||0.2||src/greet.js||root:greet\n[1]: quorvels||0.2||src/bye.js||root:bye';
const MISSING = new Set(['root:greet']);

const suggestion = (
  name: string,
  filePath: string,
  line: number,
  reason: SymbolSuggestion['reason'],
): SymbolSuggestion => ({
  symbol: {
    kind: 'identifier',
    id: `root:${name}`,
    name,
    start_line: line - 1,
    start_col: 9,
    end_line: line - 1,
    end_col: 9 + name.length,
    parser_version: '0.3',
  },
  filePath,
  reason,
});
const SUGGESTIONS = [
  suggestion('hello', 'src/greet.js', 3, 'renamed'),
  suggestion('greet', 'src/lib/greet.js', 12, 'moved to another file'),
];

beforeEach(() => suggestSymbols.mockReset().mockResolvedValue(SUGGESTIONS));
afterEach(cleanup);

async function mount(
  lookup: (id: string) => Promise<SymbolLookupOutcome> = async (id) => (MISSING.has(id) ? 'missing' : 'found'),
) {
  const changes = vi.fn<(markdown: string) => void>();
  const reportNowRef: { current: (() => void) | null } = { current: null };
  const health = new LinkHealth(async ({ id }) => !MISSING.has(id), { schedule: (run) => run() });
  let editor: Editor | undefined;
  render(
    <GuideEditor
      content={GUIDE}
      onEditor={(e) => (editor = e)}
      onContentChange={changes}
      reportNowRef={reportNowRef}
      onSymbolClick={(_path, id) => lookup(id)}
      linkHealth={health}
    />,
  );
  await waitFor(() => expect(editor).toBeDefined());
  const reported = () => {
    reportNowRef.current?.();
    return changes;
  };
  return { editor: editor!, reported, health };
}

const box = (name: string) =>
  [...document.querySelectorAll<HTMLElement>('.symbol-link')].find((link) => link.textContent === name)!;
const looks = (name: string) => ({
  broken: box(name).classList.contains('symbol-link-broken'),
  title: box(name).getAttribute('title'),
});
const menu = () => document.querySelector<HTMLElement>('.RelinkMenu');
const items = () => [...document.querySelectorAll<HTMLElement>('.RelinkMenu [role="menuitem"]')];

function clickLink(editor: Editor, name: string) {
  act(() => {
    editor.commands.focus();
    box(name).dispatchEvent(new MouseEvent('click', { bubbles: true }));
  });
}

async function openMenu(editor: Editor) {
  clickLink(editor, 'greet');
  await waitFor(() => expect(items()).toHaveLength(2));
}

describe('broken symbol links', () => {
  it('look broken, with a tooltip, only where the symbol is not found', async () => {
    await mount();
    await waitFor(() =>
      expect(looks('greet')).toEqual({ broken: true, title: 'Symbol "greet" not found in src/greet.js' }),
    );
    expect(looks('bye')).toEqual({ broken: false, title: null });
  });

  it('offer the suggestions beside the link on a click, moved through with the arrow keys', async () => {
    const { editor } = await mount();
    await openMenu(editor);
    expect(suggestSymbols).toHaveBeenCalledWith('src/greet.js', 'root:greet', '0.2', 'greet');
    expect(items().map((item) => [...item.children].map((part) => part.textContent))).toEqual([
      ['hello', 'src/greet.js:3', 'renamed'],
      ['greet', 'src/lib/greet.js:12', 'moved to another file'],
    ]);
    await waitFor(() => expect(document.activeElement).toBe(items()[0]));
    const key = (name: string) => act(() => fireEvent.keyDown(document.activeElement!, { key: name }));
    key('ArrowDown');
    expect(document.activeElement).toBe(items()[1]);
    key('ArrowDown');
    expect(document.activeElement).toBe(items()[0]);
    key('ArrowUp');
    expect(document.activeElement).toBe(items()[1]);
    key('Home');
    expect(document.activeElement).toBe(items()[0]);
  });

  it('point the link at the chosen symbol, keeping its text, and lose the warning look', async () => {
    const { editor, reported, health } = await mount();
    await openMenu(editor);
    act(() => fireEvent.click(items()[1]));
    await waitFor(() => expect(menu()).toBeNull());
    expect(reported()).toHaveBeenLastCalledWith(
      'See [greet](0) and [bye](1).\n\n\n[0]: quorvels||0.3||src/lib/greet.js||root:greet\n[1]: quorvels||0.2||src/bye.js||root:bye',
    );
    expect(looks('greet')).toEqual({ broken: false, title: null });
    expect(health.state({ path: 'src/lib/greet.js', id: 'root:greet', version: '0.3' })).toBe('found');
    // One undo brings the old target back, with its warning look.
    act(() => editor.commands.undo());
    expect(reported()).toHaveBeenLastCalledWith(GUIDE);
    expect(looks('greet').broken).toBe(true);
  });

  it('say when there is no suggestion, and close on Escape and on a press outside', async () => {
    const { editor, reported } = await mount();
    suggestSymbols.mockResolvedValue([]);
    clickLink(editor, 'greet');
    await waitFor(() => expect(menu()?.textContent).toBe(NO_SUGGESTIONS));
    act(() => fireEvent.keyDown(document.activeElement!, { key: 'Escape' }));
    await waitFor(() => expect(menu()).toBeNull());

    suggestSymbols.mockResolvedValue(SUGGESTIONS);
    await openMenu(editor);
    // The dismissal listens for presses only once the menu has settled.
    await new Promise((resolve) => setTimeout(resolve, 10));
    act(() => {
      fireEvent.pointerDown(document.body);
      fireEvent.click(document.body);
    });
    await waitFor(() => expect(menu()).toBeNull());
    expect(reported()).not.toHaveBeenCalled();
  });

  it('offer nothing for a link whose symbol is found', async () => {
    const { editor } = await mount();
    clickLink(editor, 'bye');
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(menu()).toBeNull();
    expect(suggestSymbols).not.toHaveBeenCalled();
  });

  it('offer nothing once the selection has left the link before the answer', async () => {
    let answer: (outcome: SymbolLookupOutcome) => void = () => {};
    const { editor } = await mount(() => new Promise((resolve) => (answer = resolve)));
    clickLink(editor, 'greet');
    act(() => editor.commands.setTextSelection(1));
    await act(async () => answer('missing'));
    expect(menu()).toBeNull();
    expect(suggestSymbols).not.toHaveBeenCalled();
  });
});

// @vitest-environment happy-dom
// The editor menus in a DOM: when each shows (after the selection settles),
// the block-kind select, the formatting and link commands, the link editor,
// the toolbar's keys, and the focus rules.
import type { Editor } from '@tiptap/core';
import { act, cleanup, fireEvent, render, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { GuideEditor } from '../GuideEditor';

const openLink = vi.hoisted(() => vi.fn<(url: string) => Promise<void>>());
vi.mock('../../backend/shellServices', () => ({ openLink }));

beforeEach(() => openLink.mockReset().mockResolvedValue(undefined));
afterEach(cleanup);

async function mount(content: string) {
  const changes = vi.fn<(markdown: string) => void>();
  const reportNowRef: { current: (() => void) | null } = { current: null };
  let editor: Editor | undefined;
  const view = render(
    <GuideEditor
      content={content}
      onEditor={(e) => (editor = e)}
      onContentChange={changes}
      reportNowRef={reportNowRef}
    />,
  );
  await waitFor(() => expect(editor).toBeDefined());
  // The editor reports changes after the next frame; the tests take them at once.
  const onContentChange = () => {
    reportNowRef.current?.();
    return changes;
  };
  return { editor: editor!, onContentChange, container: view.container };
}

/** Where `needle` starts in the editor's document (a position between characters). */
function positionOf(editor: Editor, needle: string): number {
  let at = -1;
  editor.state.doc.descendants((node, pos) => {
    if (at === -1 && node.isText && node.text!.includes(needle)) at = pos + node.text!.indexOf(needle);
  });
  if (at === -1) throw new Error(`no text ${needle}`);
  return at;
}

function select(editor: Editor, needle: string, length = needle.length, offset = 0) {
  const from = positionOf(editor, needle) + offset;
  act(() => {
    editor
      .chain()
      .focus()
      .setTextSelection({ from, to: from + length })
      .run();
  });
}

const formattingMenu = () => document.querySelector<HTMLElement>('.FormattingMenu');
const linkMenu = () => document.querySelector<HTMLElement>('.ToolbarRoot');
const shown = () => ({ formatting: formattingMenu() !== null, link: linkMenu() !== null });
const button = (label: string) => document.querySelector<HTMLButtonElement>(`[aria-label="${label}"]`)!;
const press = (label: string) => act(() => fireEvent.click(button(label)));
const addressField = () => document.querySelector<HTMLInputElement>('input[placeholder="Link url"]');

async function waitShown(expected: { formatting: boolean; link: boolean }) {
  await waitFor(() => expect(shown()).toEqual(expected));
}

describe('FormattingMenu', () => {
  it('shows once a selection has been still for 250 ms, with the block kind of the selection', async () => {
    const { editor } = await mount('one two\n\n## Title here\n\nlast');
    select(editor, 'two');
    expect(shown()).toEqual({ formatting: false, link: false });
    await waitShown({ formatting: true, link: false });
    expect(button('Block kind').textContent).toBe('Paragraph');
    select(editor, 'Title');
    await waitFor(() => expect(button('Block kind').textContent).toBe('Heading 2'));
    act(() => editor.chain().focus().setTextSelection(positionOf(editor, 'two')).run());
    await waitShown({ formatting: false, link: false });
  });

  it('turns a selection across a paragraph and a heading into level-1 headings from the select', async () => {
    const { editor, onContentChange } = await mount('para text\n\n## Head\n\nrest');
    act(() =>
      editor
        .chain()
        .focus()
        .setTextSelection({ from: positionOf(editor, 'text'), to: positionOf(editor, 'Head') + 2 })
        .run(),
    );
    await waitShown({ formatting: true, link: false });
    expect(button('Block kind').textContent).toBe('');
    act(() => fireEvent.keyDown(button('Block kind'), { key: 'Enter' }));
    // The list opens inside the menu's box.
    const item = await waitFor(() => {
      const found = [...formattingMenu()!.querySelectorAll<HTMLElement>('.bubbleSelectItem')].find(
        (el) => el.textContent === 'Heading 1',
      );
      expect(found).toBeDefined();
      return found!;
    });
    act(() => fireEvent.keyDown(item, { key: 'Enter' }));
    expect(editor.getJSON().content!.map((block) => [block.type, block.attrs?.level])).toEqual([
      ['heading', 1],
      ['heading', 1],
      ['paragraph', undefined],
    ]);
    expect(onContentChange()).toHaveBeenCalled();
    expect(button('Block kind').textContent).toBe('Heading 1');
  });

  it('makes a partly bold selection all bold, then all plain', async () => {
    const { editor, onContentChange } = await mount('one **two** three');
    select(editor, 'one', 'one two three'.length);
    await waitShown({ formatting: true, link: false });
    expect(button('Bold').getAttribute('aria-pressed')).toBe('false');
    press('Bold');
    expect(onContentChange()).toHaveBeenLastCalledWith('**one two three**\n\n');
    // The page's DOM stand-in may briefly read the selection back as a cursor after a change.
    await waitShown({ formatting: true, link: false });
    expect(button('Bold').classList.contains('ToolbarToggleItemActive')).toBe(true);
    press('Bold');
    expect(onContentChange()).toHaveBeenLastCalledWith('one two three\n\n');
  });

  it.each([
    ['Italic', 'italic'],
    ['Strike', 'strike'],
    ['Code', 'code'],
    ['Bullet list', 'bulletList'],
  ])('%s toggles %s on the selection and returns the focus to the editor', async (label, type) => {
    const { editor, onContentChange } = await mount('word rest');
    select(editor, 'word');
    await waitShown({ formatting: true, link: false });
    press(label);
    expect(editor.isActive(type)).toBe(true);
    expect(onContentChange()).toHaveBeenCalled();
    expect(editor.view.hasFocus()).toBe(true);
  });

  it('shows no menu for a selected symbol link', async () => {
    const { editor, container } = await mount('See [greet](0).\n\n\n[0]: quorvels||0.1||src/greet.js||root:greet');
    act(() => {
      editor.commands.focus();
      container.querySelector('.symbol-link')!.dispatchEvent(new MouseEvent('click', { bubbles: true }));
    });
    expect(editor.state.selection.empty).toBe(false);
    await new Promise((resolve) => setTimeout(resolve, 350));
    expect(shown()).toEqual({ formatting: false, link: false });
  });

  it('links a selection through the link editor, after which the link menu shows', async () => {
    const { editor, onContentChange } = await mount('see the docs');
    select(editor, 'docs');
    await waitShown({ formatting: true, link: false });
    press('Link');
    const field = addressField()!;
    expect(field.value).toBe('');
    expect(document.activeElement).toBe(field);
    expect(editor.state.selection.from).toBe(positionOf(editor, 'docs'));
    act(() => fireEvent.change(field, { target: { value: 'https://example.com/d' } }));
    press('Confirm link');
    expect(onContentChange()).toHaveBeenLastCalledWith('see the [docs](0)\n\n\n[0]: https://example.com/d');
    await waitShown({ formatting: false, link: true });
  });

  it('refuses an address that would read back as a code location link, and says why', async () => {
    const { editor, onContentChange } = await mount('see the docs');
    select(editor, 'docs');
    await waitShown({ formatting: true, link: false });
    press('Link');
    const field = addressField()!;
    act(() => fireEvent.change(field, { target: { value: 'quorvels||0.2||src/a.js||f' } }));
    expect(document.querySelector('[role="alert"]')?.textContent).toContain('cannot start with "quorvels||"');
    expect(field.getAttribute('aria-invalid')).toBe('true');
    expect(button('Confirm link').disabled).toBe(true);
    press('Confirm link');
    expect(onContentChange()).not.toHaveBeenCalled();
    expect(addressField()).not.toBeNull();

    // The same text later in the address is an ordinary web link.
    act(() => fireEvent.change(field, { target: { value: 'https://example.com/?q=quorvels||x' } }));
    expect(document.querySelector('[role="alert"]')).toBeNull();
    press('Confirm link');
    expect(onContentChange()).toHaveBeenLastCalledWith(
      'see the [docs](0)\n\n\n[0]: https://example.com/?q=quorvels||x',
    );
  });

  it('keeps link-editing mode and its address while hidden and shown again', async () => {
    const { editor } = await mount('alpha beta');
    select(editor, 'alpha');
    await waitShown({ formatting: true, link: false });
    press('Link');
    act(() => fireEvent.change(addressField()!, { target: { value: 'https://half' } }));
    act(() =>
      editor
        .chain()
        .focus()
        .setTextSelection(positionOf(editor, 'beta') + 1)
        .run(),
    );
    await waitShown({ formatting: false, link: false });
    select(editor, 'beta');
    await waitShown({ formatting: true, link: false });
    expect(addressField()!.value).toBe('https://half');
    press('Cancel link editing');
    expect(button('Bold')).not.toBeNull();
    expect(editor.getText()).toBe('alpha beta');
  });
});

describe('LinkMenu', () => {
  const GUIDE = 'go to [the docs page](0) now\n\n\n[0]: https://example.com/docs';

  it('shows at once for a bare cursor inside a link, not at its ends', async () => {
    const { editor } = await mount(GUIDE);
    act(() => editor.chain().focus().setTextSelection(positionOf(editor, 'docs')).run());
    expect(shown()).toEqual({ formatting: false, link: true });
    expect(linkMenu()!.getAttribute('aria-label')).toBe('Formatting options');
    act(() => editor.chain().focus().setTextSelection(positionOf(editor, 'the docs')).run());
    expect(shown()).toEqual({ formatting: false, link: false });
  });

  it('opens the link through the shell', async () => {
    const { editor } = await mount(GUIDE);
    act(() => editor.chain().focus().setTextSelection(positionOf(editor, 'docs')).run());
    press('Open link');
    expect(openLink).toHaveBeenCalledWith('https://example.com/docs');
  });

  it('removes the whole link around a bare cursor', async () => {
    const { editor, onContentChange } = await mount(GUIDE);
    act(() => editor.chain().focus().setTextSelection(positionOf(editor, 'docs')).run());
    press('Remove link');
    expect(onContentChange()).toHaveBeenLastCalledWith('go to the docs page now\n\n');
  });

  it('removes the link from the selected text only', async () => {
    const { editor, onContentChange } = await mount(GUIDE);
    select(editor, 'docs');
    await waitShown({ formatting: false, link: true });
    press('Remove link');
    expect(onContentChange()).toHaveBeenLastCalledWith(
      'go to [the ](0)docs[ page](1) now\n\n\n[0]: https://example.com/docs\n[1]: https://example.com/docs',
    );
  });

  it('edits the address of a selected link', async () => {
    const { editor, onContentChange } = await mount(GUIDE);
    select(editor, 'the docs page');
    await waitShown({ formatting: false, link: true });
    press('Edit link');
    expect(addressField()!.value).toBe('https://example.com/docs');
    act(() => fireEvent.change(addressField()!, { target: { value: 'https://example.com/v2' } }));
    press('Confirm link');
    expect(onContentChange()).toHaveBeenLastCalledWith('go to [the docs page](0) now\n\n\n[0]: https://example.com/v2');
    await waitShown({ formatting: false, link: true });
    expect(button('Edit link')).not.toBeNull();
    expect(editor.view.hasFocus()).toBe(true);
  });

  it('changes no text when an address is confirmed at a bare cursor', async () => {
    const { editor, onContentChange } = await mount(GUIDE);
    act(() => editor.chain().focus().setTextSelection(positionOf(editor, 'docs')).run());
    press('Edit link');
    expect(addressField()!.value).toBe('https://example.com/docs');
    act(() => fireEvent.change(addressField()!, { target: { value: 'https://other' } }));
    press('Confirm link');
    expect(onContentChange()).not.toHaveBeenCalled();
  });

  it('moves between its buttons with the arrow keys, wrapping at the ends', async () => {
    const { editor } = await mount(GUIDE);
    act(() => editor.chain().focus().setTextSelection(positionOf(editor, 'docs')).run());
    act(() => button('Open link').focus());
    const focused = () => document.activeElement!.getAttribute('aria-label');
    act(() => fireEvent.keyDown(document.activeElement!, { key: 'ArrowLeft' }));
    await waitFor(() => expect(focused()).toBe('Edit link'));
    act(() => fireEvent.keyDown(document.activeElement!, { key: 'ArrowRight' }));
    await waitFor(() => expect(focused()).toBe('Open link'));
  });
});

describe('focus rules', () => {
  it('a press inside a menu keeps the focus, except on the address field', async () => {
    const { editor } = await mount('word rest');
    select(editor, 'word');
    await waitShown({ formatting: true, link: false });
    expect(fireEvent.mouseDown(button('Bold'))).toBe(false);
    press('Link');
    expect(fireEvent.mouseDown(addressField()!)).toBe(true);
  });

  it('hides the menu when the focus leaves for something outside it', async () => {
    const { editor } = await mount('word rest');
    const outside = document.body.appendChild(document.createElement('button'));
    select(editor, 'word');
    await waitShown({ formatting: true, link: false });
    fireEvent.mouseDown(button('Bold'));
    act(() => outside.focus());
    await waitShown({ formatting: false, link: false });
    outside.remove();
  });
});

describe('placement', () => {
  // Laid out by hand (the test DOM has no layout): a window 1600 wide, the
  // text from x 500 to 1100 with the pane divider just left of it, a menu 300 wide.
  const layout = (editor: Editor, selectionX: number) => {
    vi.spyOn(editor.view.dom, 'getBoundingClientRect').mockReturnValue(new DOMRect(500, 100, 600, 400));
    vi.spyOn(editor.view, 'coordsAtPos').mockReturnValue({
      left: selectionX,
      right: selectionX,
      top: 120,
      bottom: 140,
    });
    const spies = [
      vi.spyOn(HTMLElement.prototype, 'offsetWidth', 'get').mockImplementation(function (this: HTMLElement) {
        return this.classList.contains('menuHost') ? 300 : 0;
      }),
      // The window's and the text's inner sizes, which the menu's placement reads.
      ...(['clientWidth', 'clientHeight'] as const).map((side) =>
        vi.spyOn(HTMLElement.prototype, side, 'get').mockImplementation(function (this: HTMLElement) {
          const [width, height] =
            this === document.documentElement ? [1600, 1000] : this === editor.view.dom ? [600, 400] : [0, 0];
          return side === 'clientWidth' ? width : height;
        }),
      ),
    ];
    return () => spies.forEach((spy) => spy.mockRestore());
  };
  const menuLeft = () => parseFloat(formattingMenu()!.closest<HTMLElement>('.menuHost')!.style.left);

  // The test DOM measures the menu only roughly, so the menu may reach a few
  // pixels past the text; unplaced, it reaches 145 px past either edge.
  it.each([
    ['at the left edge of the text', 505],
    ['in the middle of the text', 800],
    ['at the right edge of the text', 1095],
  ])('keeps the menu over the text for a selection %s', async (_, selectionX) => {
    const { editor } = await mount('word rest');
    const restore = layout(editor, selectionX);
    try {
      select(editor, 'word');
      await waitShown({ formatting: true, link: false });
      await waitFor(() => expect(formattingMenu()!.closest<HTMLElement>('.menuHost')!.style.left).not.toBe(''));
      expect(menuLeft()).toBeGreaterThanOrEqual(500 - 20);
      expect(menuLeft() + 300).toBeLessThanOrEqual(1100);
      if (selectionX === 800) expect(menuLeft()).toBe(650);
    } finally {
      restore();
    }
  });
});

// @vitest-environment happy-dom
// The quick file search in a DOM: opening with the shortcut, typing, the
// arrow keys' bounds, choosing by Enter or click, and the reset on every
// close; the list follows a changed tree at once.
import { Theme } from '@radix-ui/themes';
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { FileNode } from '../../../backend/messages';
import { FileSearchPalette } from './FileSearchPalette';

afterEach(cleanup);

const node = (path: string, children: FileNode[] = []): FileNode => ({
  name: path.split('/').pop() || path,
  path,
  children,
});
const TREE = node('/p/', [
  node('/p/src', [node('/p/src/deep', [node('/p/src/deep/Main.ts')]), node('/p/src/b.ts')]),
  node('/p/README.md'),
]);

function Harness({ tree, onFileSelection }: { tree: FileNode; onFileSelection: (path: string) => void }) {
  const [open, setOpen] = useState(false);
  return (
    <Theme>
      <div className="searchFieldRow">
        <input aria-label="search field" onClick={() => setOpen(true)} onFocus={() => setOpen(true)} />
      </div>
      <textarea aria-label="elsewhere" />
      <FileSearchPalette node={tree} onFileSelection={onFileSelection} open={open} setOpen={setOpen} />
    </Theme>
  );
}

function mount(tree = TREE) {
  const onFileSelection = vi.fn<(path: string) => void>();
  const view = render(<Harness tree={tree} onFileSelection={onFileSelection} />);
  return {
    onFileSelection,
    rerender: (next: FileNode) => view.rerender(<Harness tree={next} onFileSelection={onFileSelection} />),
  };
}

const field = () => screen.queryByPlaceholderText<HTMLInputElement>('Search files...');
const rows = () => [...document.querySelectorAll<HTMLElement>('.fileSearchItem')];
const rowTexts = () => rows().map((row) => row.textContent);
const highlighted = () => document.querySelector('.fileSearchItemSelected')?.textContent;
const marks = () => [...document.querySelectorAll('.fileSearchMark')].map((mark) => mark.textContent);
const type = (text: string) => act(() => fireEvent.change(field()!, { target: { value: text } }));
const key = (name: string) => act(() => fireEvent.keyDown(field()!, { key: name }));
const documentKey = (type: 'keydown' | 'keyup', init: KeyboardEventInit) =>
  act(() => document.dispatchEvent(new KeyboardEvent(type, { bubbles: true, ...init })));

async function openWithClick() {
  act(() => screen.getByLabelText('search field').focus());
  await waitFor(() => expect(field()).not.toBeNull());
}

describe('FileSearchPalette', () => {
  it('opens empty with every entry, root first, and filters and marks as the text changes', async () => {
    mount();
    expect(field()).toBeNull();
    await openWithClick();
    await waitFor(() => expect(document.activeElement).toBe(field()));
    // Something outside taking the focus later (the guide editor focusing itself) does not keep it.
    act(() => screen.getByLabelText('elsewhere').focus());
    expect(document.activeElement).toBe(field());
    expect(rowTexts()).toEqual(['/p/', '/p/src', '/p/src/deep', '/p/src/deep/Main.ts', '/p/src/b.ts', '/p/README.md']);
    expect(marks()).toEqual([]);
    type('m');
    expect(rowTexts()).toEqual(['/p/README.md']);
    expect(marks()).toEqual(['M', 'm']);
    type('MAIN');
    expect(rowTexts()).toEqual([]);
    type('Main');
    expect(rowTexts()).toEqual(['/p/src/deep/Main.ts']);
  });

  it('moves the highlight within the shown entries and chooses with Enter, then starts again empty', async () => {
    const { onFileSelection } = mount();
    await openWithClick();
    key('ArrowUp');
    expect(highlighted()).toBe('/p/');
    type('src/');
    expect(highlighted()).toBe('/p/src/deep');
    key('ArrowDown');
    key('ArrowDown');
    expect(highlighted()).toBe('/p/src/b.ts');
    key('ArrowDown');
    expect(highlighted()).toBe('/p/src/b.ts');
    key('ArrowUp');
    expect(highlighted()).toBe('/p/src/deep/Main.ts');
    key('Enter');
    expect(onFileSelection).toHaveBeenCalledWith('/p/src/deep/Main.ts');
    await waitFor(() => expect(field()).toBeNull());
    await openWithClick();
    expect(field()!.value).toBe('');
    expect(rowTexts()).toHaveLength(6);
    expect(highlighted()).toBe('/p/');
  });

  it('does nothing on Enter or the arrows when nothing is shown', async () => {
    const { onFileSelection } = mount();
    await openWithClick();
    type('zzz');
    key('ArrowDown');
    key('Enter');
    expect(onFileSelection).not.toHaveBeenCalled();
    expect(field()).not.toBeNull();
  });

  it('chooses a row by click, folders included', async () => {
    const { onFileSelection } = mount();
    await openWithClick();
    act(() => fireEvent.click(rows()[2]));
    expect(onFileSelection).toHaveBeenCalledWith('/p/src/deep');
    await waitFor(() => expect(field()).toBeNull());
  });

  it.each([
    ['Ctrl+K', { key: 'k', ctrlKey: true }],
    ['Meta+K', { key: 'k', metaKey: true }],
  ])('opens with %s, and Escape closes and resets it', async (_name, shortcut) => {
    mount();
    documentKey('keydown', { key: 'k' });
    expect(field()).toBeNull();
    documentKey('keydown', shortcut);
    await waitFor(() => expect(field()).not.toBeNull());
    type('deep');
    key('ArrowDown');
    documentKey('keyup', { key: 'Escape' });
    await waitFor(() => expect(field()).toBeNull());
    documentKey('keydown', shortcut);
    await waitFor(() => expect(field()).not.toBeNull());
    expect(field()!.value).toBe('');
    expect(highlighted()).toBe('/p/');
  });

  it('takes the shortcut before the focused element, without typing its letter, and gives the focus back on closing', async () => {
    mount();
    const elsewhere = screen.getByLabelText<HTMLTextAreaElement>('elsewhere');
    const seen = vi.fn();
    elsewhere.addEventListener('keydown', seen);
    act(() => elsewhere.focus());
    const press = new KeyboardEvent('keydown', { key: 'k', metaKey: true, bubbles: true, cancelable: true });
    act(() => elsewhere.dispatchEvent(press));
    expect(press.defaultPrevented).toBe(true);
    expect(seen).not.toHaveBeenCalled();
    await waitFor(() => expect(document.activeElement).toBe(field()));
    expect(field()!.value).toBe('');
    key('Escape');
    documentKey('keyup', { key: 'Escape' });
    await waitFor(() => expect(field()).toBeNull());
    await waitFor(() => expect(document.activeElement).toBe(elsewhere));

    // Opened from the page's search field, the focus goes back to what had it before, not to the field.
    await openWithClick();
    act(() => fireEvent.click(rows()[1]));
    await waitFor(() => expect(field()).toBeNull());
    await waitFor(() => expect(document.activeElement).toBe(elsewhere));
  });

  it('keeps working with any typed punctuation, a hyphen included', async () => {
    mount(node('/p/', [node('/p/code-view', [node('/p/code-view/a-b.ts')])]));
    await openWithClick();
    type('code-v');
    expect(rowTexts()).toEqual(['/p/code-view', '/p/code-view/a-b.ts']);
    expect(marks()).toEqual(['code-v', 'code-v']);
    for (const text of ['-', '[', '\\', '(?', '/-/']) {
      type(text);
      expect(field()).not.toBeNull();
    }
  });

  it('follows a changed tree while open', async () => {
    const { rerender } = mount();
    await openWithClick();
    type('src');
    rerender(node('/p/', [node('/p/src'), node('/p/src2')]));
    expect(rowTexts()).toEqual(['/p/src', '/p/src2']);
  });
});

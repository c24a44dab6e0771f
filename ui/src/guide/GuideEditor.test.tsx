// @vitest-environment happy-dom
// Behaviour of the guide editor in a DOM: reporting markdown on document
// changes only, symbol links in HTML and as clickable boxes, pasting an
// address over a selection, the code mark's exclusion, read-only guides.
import type { Editor } from '@tiptap/core';
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { PANE_FAULT_EVENT } from '../frame/PaneBoundary';
import { GuideEditor, READ_ONLY_NOTICE } from './GuideEditor';

afterEach(cleanup);

async function mount(content: string) {
  return mountWith({ content });
}

async function mountWith({ content = '', onEdit }: { content?: string; onEdit?: () => void }) {
  const onContentChange = vi.fn<(markdown: string) => void>();
  const onSymbolClick = vi.fn<(path: string, id: string, name: string, version: string) => void>();
  let editor: Editor | undefined;
  const reportNowRef: { current: (() => void) | null } = { current: null };
  const view = render(
    <GuideEditor
      content={content}
      onEditor={(e) => (editor = e)}
      onEdit={onEdit}
      onContentChange={onContentChange}
      onSymbolClick={onSymbolClick}
      reportNowRef={reportNowRef}
    />,
  );
  // The editor announces itself once it has been created, after the first render.
  await waitFor(() => expect(editor).toBeDefined());
  /** The reports so far, a pending one taken at once. */
  const reported = () => {
    reportNowRef.current?.();
    return onContentChange;
  };
  const latestEditor = () => editor!;
  return { editor: editor!, latestEditor, onContentChange, reported, onSymbolClick, container: view.container };
}

const SYMBOL_GUIDE = 'See [greet](0).\n\n\n[0]: quorvels||0.1||src/greet.js||root:greet';

describe('GuideEditor', () => {
  it('reports nothing on creation or selection changes, and markdown after each change', async () => {
    const { editor, reported } = await mount('');
    act(() => editor.commands.setTextSelection(0));
    expect(reported()).not.toHaveBeenCalled();
    act(() => editor.commands.insertContent('H'));
    expect(reported()).toHaveBeenLastCalledWith('H\n\n');
  });

  it('keeps the typed text when the pane fails and is mounted afresh, even a change not yet reported', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const { editor, latestEditor, onContentChange } = await mount('Start');
    act(() => editor.commands.insertContent(' typed'));
    await waitFor(() => expect(onContentChange).toHaveBeenCalledTimes(1));
    // The last key goes in right before the failure: its report is still pending.
    act(() => {
      editor.commands.insertContent('!');
      window.dispatchEvent(new CustomEvent(PANE_FAULT_EVENT, { detail: 'guide editor' }));
    });
    await screen.findByText('The guide editor stopped working.');
    expect(onContentChange).toHaveBeenLastCalledWith('Start typed!\n\n');
    fireEvent.click(screen.getByText('Reload this pane'));
    await waitFor(() => expect(latestEditor()).not.toBe(editor));
    expect(latestEditor().getText()).toBe('Start typed!');
    vi.restoreAllMocks();
  });

  it('tells of each change at once and reports after the frame that shows it, once for several changes', async () => {
    const onEdit = vi.fn();
    const { editor, onContentChange } = await mountWith({ onEdit });
    act(() => {
      editor.commands.insertContent('a');
      editor.commands.insertContent('b');
    });
    expect(onEdit).toHaveBeenCalledTimes(2);
    expect(onContentChange).not.toHaveBeenCalled();
    await waitFor(() => expect(onContentChange).toHaveBeenCalledTimes(1));
    expect(onContentChange).toHaveBeenLastCalledWith('ab\n\n');
    await new Promise((settle) => setTimeout(settle, 50));
    expect(onContentChange).toHaveBeenCalledTimes(1);
  });

  it('reports an inserted symbol link, and its removal on undo', async () => {
    const { editor, reported } = await mount('Call it');
    act(() =>
      editor
        .chain()
        .insertContent({ type: 'symbolLink', attrs: { name: 'f', path: 'a.js', id: 'i', version: '0.1' } })
        .run(),
    );
    expect(reported()).toHaveBeenLastCalledWith('Call it[f](0)\n\n\n[0]: quorvels||0.1||a.js||i');
    act(() => editor.commands.undo());
    expect(reported()).toHaveBeenLastCalledWith('Call it\n\n');
  });

  it('insertSymbolLink replaces the selection with a link, undone in one step', async () => {
    const { editor, reported } = await mount('Call greet now');
    act(() => editor.commands.setTextSelection({ from: 6, to: 11 }));
    const link = { name: 'greet', path: 'src/greet.js', id: 'root:greet', version: '0.2' };
    act(() => void editor.commands.insertSymbolLink(link));
    expect(reported()).toHaveBeenLastCalledWith(
      'Call [greet](0) now\n\n\n[0]: quorvels||0.2||src/greet.js||root:greet',
    );
    expect(editor.state.doc.nodeAt(6)?.attrs).toEqual(link);
    act(() => editor.commands.undo());
    expect(reported()).toHaveBeenLastCalledWith('Call greet now\n\n');
  });

  it('reads symbol-link elements and writes them back with their attributes', async () => {
    const { editor, reported } = await mount('');
    act(() =>
      editor.commands.setContent(
        '<p>x <symbol-link name="f" path="a.js" id="i" version="0.1"></symbol-link><symbol-link name="g"></symbol-link></p>',
        { emitUpdate: true },
      ),
    );
    const paragraph = editor.getJSON().content![0];
    expect(paragraph.content!.slice(1)).toEqual([
      { type: 'symbolLink', attrs: { name: 'f', path: 'a.js', id: 'i', version: '0.1' } },
      { type: 'symbolLink', attrs: { name: 'g', path: '', id: '', version: '' } },
    ]);
    expect(editor.getHTML()).toContain('<symbol-link name="f" path="a.js" id="i" version="0.1"></symbol-link>');
    expect(reported()).toHaveBeenLastCalledWith('x [f](0)[g](1)\n\n\n[0]: quorvels||0.1||a.js||i\n[1]: quorvels||||||');
  });

  it('shows a symbol link as a box whose click selects it and reports its attributes', async () => {
    const { editor, onSymbolClick, reported, container } = await mount(SYMBOL_GUIDE);
    const box = container.querySelector('.symbol-link.editor-highlight')!;
    expect(box.querySelector('.content.editor-highlight')!.textContent).toBe('greet');
    act(() => box.dispatchEvent(new MouseEvent('click', { bubbles: true })));
    expect(onSymbolClick).toHaveBeenCalledWith('src/greet.js', 'root:greet', 'greet', '0.1');
    // The selection spans exactly the node (the DOM stand-in reads a node selection back as text).
    const { from, to } = editor.state.selection;
    expect([editor.state.doc.nodeAt(from)?.type.name, to - from]).toEqual(['symbolLink', 1]);
    act(() => editor.commands.deleteSelection());
    expect(reported()).toHaveBeenLastCalledWith('See .\n\n');
  });

  it('links a selection to a pasted address, adding the https scheme', async () => {
    const { editor, reported } = await mount('see the docs');
    act(() => {
      editor.commands.setTextSelection({ from: 9, to: 13 });
      editor.view.pasteText('example.com/guide');
    });
    expect(reported()).toHaveBeenLastCalledWith('see the [docs](0)\n\n\n[0]: https://example.com/guide');
  });

  it('opens with the cursor at the end of the document', async () => {
    const { editor } = await mount('# Title\n\nlast words');
    expect(editor.state.selection.from).toBe(editor.state.doc.content.size - 1);
  });

  it('adds no other mark to code text', async () => {
    const { editor } = await mount('`code`');
    act(() => {
      editor.commands.selectAll();
      editor.commands.toggleBold();
    });
    expect(editor.getJSON().content![0].content).toEqual([{ type: 'text', text: 'code', marks: [{ type: 'code' }] }]);
  });

  it('keeps verbatim content as read-only source', async () => {
    const { container, reported, editor } = await mount('| a |\n| - |\n| 1 |\n\ntext');
    expect(container.querySelector('pre.verbatim')!.textContent).toBe('| a |\n| - |\n| 1 |');
    act(() => editor.commands.insertContentAt(editor.state.doc.content.size - 1, '!'));
    expect(reported()).toHaveBeenLastCalledWith('| a |\n| - |\n| 1 |\n\ntext!\n\n');
  });

  it('opens a guide it cannot read read-only, with the reason, and never reports a change', async () => {
    // An unclosed style element would swallow the definitions a save writes after it.
    const source = '[a](b)\n\n<style>\np {}\n';
    const { editor, reported, container } = await mount(source);
    expect(editor.isEditable).toBe(false);
    expect(container.querySelector('[role="alert"]')!.textContent).toContain(READ_ONLY_NOTICE);
    expect(container.querySelector('pre.verbatim')!.textContent).toBe(source);
    act(() => editor.commands.insertContent('x'));
    expect(editor.getJSON().content).toEqual([{ type: 'verbatimBlock', attrs: { source } }]);
    expect(reported()).not.toHaveBeenCalled();
  });
});

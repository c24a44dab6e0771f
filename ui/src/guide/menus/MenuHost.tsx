// The floating container both editor menus sit in: shown above the selection
// by the editor's bubble-menu plugin when the menu's rule applies (after the
// selection has been still for 250 ms), hidden when the focus leaves both the
// editor and the menu. A press inside never moves the focus or the selection,
// and the menu stays over the editor's text, clear of the pane divider.
import type { Editor } from '@tiptap/core';
import type { EditorState } from '@tiptap/pm/state';
import { PluginKey } from '@tiptap/pm/state';
import { BubbleMenu } from '@tiptap/react/menus';
import type { MouseEvent, ReactNode } from 'react';
import { useEffect, useRef, useState } from 'react';
import './menus.css';

/** How long a non-empty selection must stay still before a menu shows or hides. */
export const MENU_SETTLE_MS = 250;

interface MenuHostProps {
  editor: Editor;
  /** The name of the menu's plugin (one per menu). */
  name: string;
  /** Whether the menu applies to the editor's state. */
  applies: (state: EditorState) => boolean;
  children: ReactNode;
}

/** Text fields take the focus when pressed; every other press keeps it where it is. */
function keepFocus(event: MouseEvent<HTMLDivElement>): void {
  const target = event.target as HTMLElement;
  if (target.closest('input, textarea') === null) event.preventDefault();
}

export function MenuHost({ editor, name, applies, children }: MenuHostProps) {
  const [pluginKey] = useState(() => new PluginKey(name));
  // Pushed sideways to stay within the editor's text: a menu reaching over the
  // pane divider's grip would lose presses to it (the divider takes them for a
  // resize and the focus, and the menu hides).
  const [placement] = useState(() => ({ shift: () => ({ boundary: editor.view.dom }) }));
  const element = useRef<HTMLDivElement>(null);

  // The plugin's own blur handling stays fooled after a suppressed press, so
  // the menu hides itself whenever the focus has moved somewhere outside it
  // and outside the editor (checked once the focus has settled).
  useEffect(() => {
    const hideUnlessFocusInside = () =>
      queueMicrotask(() => {
        const focused = document.activeElement;
        const inside = focused !== null && (element.current?.contains(focused) || editor.view.dom.contains(focused));
        if (!inside && !editor.isDestroyed) editor.view.dispatch(editor.state.tr.setMeta(pluginKey, 'hide'));
      });
    const menu = element.current;
    editor.on('blur', hideUnlessFocusInside);
    menu?.addEventListener('focusout', hideUnlessFocusInside);
    return () => {
      editor.off('blur', hideUnlessFocusInside);
      menu?.removeEventListener('focusout', hideUnlessFocusInside);
    };
  }, [editor, pluginKey]);

  return (
    <BubbleMenu
      ref={element}
      editor={editor}
      pluginKey={pluginKey}
      updateDelay={MENU_SETTLE_MS}
      options={placement}
      className="menuHost"
      onMouseDown={keepFocus}
      shouldShow={({ editor: current, view, state, element: menu }) =>
        current.isEditable && (view.hasFocus() || menu.contains(document.activeElement)) && applies(state)
      }
    >
      {children}
    </BubbleMenu>
  );
}

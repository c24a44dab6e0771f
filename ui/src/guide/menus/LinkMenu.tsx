// `LinkMenu`: floats above a cursor or selection inside a link, as a toolbar
// to open the link in the system's browser, remove it, or edit its address.
import type { Editor } from '@tiptap/core';
import { ExternalLink, Pencil, Trash2 } from 'lucide-react';
import { useState } from 'react';
import { Toolbar } from 'radix-ui';
import { openLink } from '../../backend/shellServices';
import { LinkEditor } from './LinkEditor';
import { MenuHost } from './MenuHost';
import { linkMenuApplies } from './menuRules';

/** Opens the link at the selection with the system's default handler; a refused or missing address does nothing. */
export function openLinkAtSelection(editor: Editor): void {
  const href: unknown = editor.getAttributes('link').href;
  if (typeof href !== 'string' || href === '') return;
  openLink(href).catch(() => {});
}

export function LinkMenu({ editor }: { editor: Editor }) {
  const [editing, setEditing] = useState(false);

  return (
    <MenuHost editor={editor} name="linkMenu" applies={linkMenuApplies}>
      <Toolbar.Root className="ToolbarRoot" aria-label="Formatting options">
        {editing ? (
          <LinkEditor editor={editor} onConfirm={() => setEditing(false)} onCancel={() => setEditing(false)} />
        ) : (
          <>
            <Toolbar.Button
              className="ToolbarToggleItem"
              aria-label="Open link"
              onClick={() => openLinkAtSelection(editor)}
            >
              <ExternalLink size={14} />
            </Toolbar.Button>
            {/* With a bare cursor the whole link around it goes; with a selection, only the selected text's. */}
            <Toolbar.Button
              className="ToolbarToggleItem"
              aria-label="Remove link"
              onClick={() => editor.commands.unsetLink()}
            >
              <Trash2 size={14} />
            </Toolbar.Button>
            <Toolbar.Button className="ToolbarToggleItem" aria-label="Edit link" onClick={() => setEditing(true)}>
              <Pencil size={14} />
            </Toolbar.Button>
          </>
        )}
      </Toolbar.Root>
    </MenuHost>
  );
}

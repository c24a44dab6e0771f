// `LinkEditor`: the one-line address field both menus turn into. It starts
// with the address of the link at the selection; confirming sets the link on
// the selection, cancelling changes nothing.
import type { Editor } from '@tiptap/core';
import { TextField } from '@radix-ui/themes';
import { Check, X } from 'lucide-react';
import { useState } from 'react';

interface LinkEditorProps {
  editor: Editor;
  onConfirm: () => void;
  onCancel: () => void;
}

export function LinkEditor({ editor, onConfirm, onCancel }: LinkEditorProps) {
  const [address, setAddress] = useState<string>(() => editor.getAttributes('link').href ?? '');

  // The field goes away with this editor, so the focus goes back to the text first.
  const close = (done: () => void) => {
    editor.view.focus();
    done();
  };

  return (
    <div className="LinkEditor">
      <TextField.Root
        className="LinkEditorField"
        variant="surface"
        placeholder="Link url"
        aria-label="Link url"
        value={address}
        autoFocus
        onChange={(event) => setAddress(event.target.value)}
      />
      <button
        type="button"
        className="ToolbarToggleItem"
        aria-label="Confirm link"
        onClick={() =>
          close(() => {
            // An address the editor refuses (a script address, for one) leaves the text as it was.
            editor.commands.setLink({ href: address, target: '' });
            onConfirm();
          })
        }
      >
        <Check />
      </button>
      <button
        type="button"
        className="ToolbarToggleItem"
        aria-label="Cancel link editing"
        onClick={() => close(onCancel)}
      >
        <X />
      </button>
    </div>
  );
}

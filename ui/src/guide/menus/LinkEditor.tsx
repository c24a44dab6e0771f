// `LinkEditor`: the one-line address field both menus turn into. It starts
// with the address of the link at the selection; confirming sets the link on
// the selection, cancelling changes nothing. An address that would read back
// as a code location link is refused, with the reason under the field.
import type { Editor } from '@tiptap/core';
import { TextField } from '@radix-ui/themes';
import { Check, X } from 'lucide-react';
import { useState } from 'react';
import { webLinkProblem } from './linkAddress';

interface LinkEditorProps {
  editor: Editor;
  onConfirm: () => void;
  onCancel: () => void;
}

export function LinkEditor({ editor, onConfirm, onCancel }: LinkEditorProps) {
  const [address, setAddress] = useState<string>(() => editor.getAttributes('link').href ?? '');
  const problem = webLinkProblem(address);

  // The field goes away with this editor, so the focus goes back to the text first.
  const close = (done: () => void) => {
    editor.view.focus();
    done();
  };

  return (
    <div className="LinkEditor">
      <div className="LinkEditorColumn">
        <TextField.Root
          className="LinkEditorField"
          variant="surface"
          placeholder="Link url"
          aria-label="Link url"
          value={address}
          autoFocus
          aria-invalid={problem !== null}
          aria-describedby={problem !== null ? 'link-editor-problem' : undefined}
          onChange={(event) => setAddress(event.target.value)}
        />
        {problem !== null && (
          <p id="link-editor-problem" role="alert" className="LinkEditorProblem">
            {problem}
          </p>
        )}
      </div>
      <button
        type="button"
        className="ToolbarToggleItem"
        aria-label="Confirm link"
        disabled={problem !== null}
        onClick={() => {
          if (problem !== null) return;
          close(() => {
            // An address the editor refuses (a script address, for one) leaves the text as it was.
            editor.commands.setLink({ href: address, target: '' });
            onConfirm();
          });
        }}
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

// `GuideEditor`: the rich-text panel of the guide page. Created once from the
// guide's markdown, it reports the markdown of its document after every
// change, hands out its editor instance, and opens a guide it cannot save back
// faithfully read-only, with the reason, so that a save never alters it.
import type { Editor } from '@tiptap/core';
import { getSchema } from '@tiptap/core';
import { EditorContent, useEditor } from '@tiptap/react';
import type { MouseEvent } from 'react';
import { useRef, useState } from 'react';
import { guideExtensions, openGuide } from './extensions';
import { documentToMarkdown } from './format';
import type { SymbolClickHandler } from './symbol-link';
import './guide-editor.css';

export interface GuideEditorProps {
  /** The guide's markdown; read once, when the editor is created. */
  content: string;
  /** Receives the editor instance once it exists. */
  onEditor?: (editor: Editor) => void;
  /** Receives the markdown of the document after each change. */
  onContentChange?: (markdown: string) => void;
  /** Called with a clicked symbol link's path, id, name and version. */
  onSymbolClick?: SymbolClickHandler;
}

export const READ_ONLY_NOTICE = 'This guide is shown read-only and a save leaves its file unchanged:';

function suppressClick(event: MouseEvent<HTMLDivElement>): void {
  event.preventDefault();
  // Links in the text never open or navigate; the window-wide link handling must not see the click.
  if (event.target instanceof Element && event.target.closest('a') !== null) event.stopPropagation();
}

export function GuideEditor({ content, onEditor, onContentChange, onSymbolClick }: GuideEditorProps) {
  const callbacks = useRef({ onEditor, onContentChange, onSymbolClick });
  callbacks.current = { onEditor, onContentChange, onSymbolClick };
  const [opened] = useState(() => openGuide(getSchema(guideExtensions({ onSymbolClick: () => {} })), content));
  const readOnly = opened.readOnlyMessage !== null;

  const editor = useEditor({
    extensions: guideExtensions({
      onSymbolClick: (path, id, name, version) => callbacks.current.onSymbolClick?.(path, id, name, version),
      readOnly,
    }),
    content: opened.doc,
    editable: !readOnly,
    autofocus: 'end',
    shouldRerenderOnTransaction: false,
    onCreate: ({ editor: created }) => {
      callbacks.current.onEditor?.(created);
      created.commands.focus('end', { scrollIntoView: true });
    },
    onUpdate: ({ editor: updated }) => {
      if (!readOnly) callbacks.current.onContentChange?.(documentToMarkdown(updated.getJSON()));
    },
  });

  return (
    <div className="guide-editor" onClick={suppressClick}>
      {readOnly && (
        <p role="alert" className="guide-editor-notice">
          {READ_ONLY_NOTICE} {opened.readOnlyMessage}.
        </p>
      )}
      <EditorContent editor={editor} />
    </div>
  );
}

// `GuideEditor`: the rich-text panel of the guide page. Created once from the
// guide's markdown, it reports the markdown of its document after changes,
// hands out its editor instance, and opens a guide it cannot save back
// faithfully read-only, with the reason, so that a save never alters it.
// Writing the markdown of a long guide takes milliseconds, so changes are
// reported once the frame that shows them is drawn; `reportNowRef` lets the
// owner take a pending report at once (before a save, say). The formatting
// and link menus float above the selection. With a `LinkHealth`, symbol links
// whose symbol is not found look broken (their lookups wait while the user
// types), and a click on one whose symbol the click's lookup does not find
// opens the relink menu beside it. A render error stays inside this pane;
// mounted afresh, the pane starts from the text typed so far.
import type { Editor } from '@tiptap/core';
import { getSchema } from '@tiptap/core';
import { EditorContent, useEditor } from '@tiptap/react';
import type { MouseEvent, MutableRefObject } from 'react';
import { memo, useCallback, useEffect, useRef, useState } from 'react';
import { PaneBoundary } from '../frame/PaneBoundary';
import { guideExtensions, openGuide } from './extensions';
import { documentToMarkdown } from '../guide-format/format';
import type { LinkHealth, SymbolTarget } from './linkHealth';
import { TYPING_PAUSE_MS } from './linkHealth';
import { FormattingMenu } from './menus/FormattingMenu';
import { LinkMenu } from './menus/LinkMenu';
import type { RelinkRequest } from './menus/RelinkMenu';
import { RelinkMenu } from './menus/RelinkMenu';
import { symbolLinkPosition } from './symbolLink';
import './guideEditor.css';

/** What a symbol link's click found: "failed" when the back end could not be asked. */
export type SymbolLookupOutcome = 'found' | 'missing' | 'failed';

export interface GuideEditorProps {
  /** The guide's markdown; read when the editor is created (again when its pane is mounted afresh after an error). */
  content: string;
  /** Receives the editor instance once it exists. */
  onEditor?: (editor: Editor) => void;
  /** Told at once, without the markdown, that the document changed: the markdown follows through `onContentChange`. */
  onEdit?: () => void;
  /** Receives the markdown of the document after changes, once the next frame is drawn. */
  onContentChange?: (markdown: string) => void;
  /** Set to a function that reports a pending change at once. */
  reportNowRef?: MutableRefObject<(() => void) | null>;
  /** Called with a clicked symbol link's path, id, name and version; tells whether its symbol was found. */
  onSymbolClick?: (path: string, id: string, name: string, version: string) => Promise<SymbolLookupOutcome> | void;
  /** Where symbol links learn and record whether their symbols are found; read once, when the editor is created. */
  linkHealth?: LinkHealth;
}

export const READ_ONLY_NOTICE = 'This guide is shown read-only and a save leaves its file unchanged:';

function suppressClick(event: MouseEvent<HTMLDivElement>): void {
  event.preventDefault();
  // Links in the text never open or navigate; the window-wide link handling must not see the click.
  if (event.target instanceof Element && event.target.closest('a') !== null) event.stopPropagation();
}

/** Whether the symbol link shown by `box` is still the editor's whole selection. */
function stillSelected(editor: Editor, box: HTMLElement): boolean {
  const pos = symbolLinkPosition(editor, box);
  const { from, to } = editor.state.selection;
  return pos !== null && from === pos && to === pos + 1;
}

export const GuideEditor = memo(function GuideEditor(props: GuideEditorProps) {
  const { content, onContentChange } = props;
  // The markdown the pane reported last and the `content` given at the time.
  // A pane mounted afresh (after a render error) starts from that markdown
  // unless the owner has given other content since.
  const reported = useRef<{ given: string; markdown: string } | null>(null);
  const latest = useRef({ content, onContentChange });
  latest.current = { content, onContentChange };
  const report = useCallback((markdown: string) => {
    reported.current = { given: latest.current.content, markdown };
    latest.current.onContentChange?.(markdown);
  }, []);
  // Asked when a pane is created; the boundary mounts a pane afresh without this component rendering again.
  const startText = useCallback(() => {
    const given = latest.current.content;
    return reported.current !== null && reported.current.given === given ? reported.current.markdown : given;
  }, []);
  return (
    <PaneBoundary name="guide editor">
      <GuideEditorPane {...props} startText={startText} onContentChange={report} />
    </PaneBoundary>
  );
});

function GuideEditorPane({
  startText,
  onEditor,
  onEdit,
  onContentChange,
  onSymbolClick,
  reportNowRef,
  linkHealth,
}: Omit<GuideEditorProps, 'content'> & { startText: () => string }) {
  const callbacks = useRef({ onEditor, onEdit, onContentChange, onSymbolClick });
  callbacks.current = { onEditor, onEdit, onContentChange, onSymbolClick };
  const pending = useRef<Editor | null>(null);
  const reportNow = () => {
    const changed = pending.current;
    if (changed === null) return;
    pending.current = null;
    callbacks.current.onContentChange?.(documentToMarkdown(changed.getJSON()));
  };
  const reportNowLatest = useRef(reportNow);
  reportNowLatest.current = reportNow;
  // A pane taken down by an error reports what was typed in its last frame.
  useEffect(
    () => () => {
      try {
        reportNowLatest.current();
      } catch (error) {
        console.error('The guide editor could not report its last change:', error);
      }
    },
    [],
  );
  useEffect(() => {
    if (!reportNowRef) return;
    reportNowRef.current = () => reportNowLatest.current();
    return () => {
      reportNowRef.current = null;
    };
  }, [reportNowRef]);
  const [opened] = useState(() => openGuide(getSchema(guideExtensions({ onSymbolClick: () => {} })), startText()));
  const readOnly = opened.readOnlyMessage !== null;
  const [health] = useState(() => linkHealth ?? null);
  const [relink, setRelink] = useState<RelinkRequest | null>(null);
  const editorRef = useRef<Editor | null>(null);

  const symbolClicked = async (path: string, id: string, name: string, version: string, box: HTMLElement) => {
    const outcome = await callbacks.current.onSymbolClick?.(path, id, name, version);
    if (outcome !== 'found' && outcome !== 'missing') return;
    health?.record({ path, id, version }, outcome === 'found');
    // Only while the user is still on the link: an answer arriving later must not pull the focus away.
    const current = editorRef.current;
    if (outcome === 'missing' && current !== null && current.isEditable && stillSelected(current, box)) {
      setRelink({ box, path, id, name, version });
    }
  };

  const editor = useEditor({
    extensions: guideExtensions({
      onSymbolClick: (path, id, name, version, box) => void symbolClicked(path, id, name, version, box),
      health,
      readOnly,
    }),
    content: opened.doc,
    editable: !readOnly,
    autofocus: 'end',
    shouldRerenderOnTransaction: false,
    onCreate: ({ editor: created }) => {
      editorRef.current = created;
      callbacks.current.onEditor?.(created);
      created.commands.focus('end', { scrollIntoView: true });
    },
    onUpdate: ({ editor: updated }) => {
      health?.pauseFor(TYPING_PAUSE_MS);
      if (readOnly) return;
      callbacks.current.onEdit?.();
      if (pending.current !== null) return;
      pending.current = updated;
      requestAnimationFrame(() => setTimeout(() => reportNowLatest.current(), 0));
    },
  });

  return (
    <div className="guide-editor" onClick={suppressClick}>
      {readOnly && (
        <p role="alert" className="guide-editor-notice">
          {READ_ONLY_NOTICE} {opened.readOnlyMessage}.
        </p>
      )}
      {editor && <FormattingMenu editor={editor} />}
      {editor && <LinkMenu editor={editor} />}
      {editor && (
        <RelinkMenu
          editor={editor}
          request={relink}
          onClose={() => setRelink(null)}
          onRelinked={(target: SymbolTarget) => health?.record(target, true)}
        />
      )}
      <EditorContent editor={editor} />
    </div>
  );
}

// `FormattingMenu`: floats above a text selection with the block-kind select
// and the list, bold, italic, strike, link and code buttons; the link button
// turns the menu into the link editor until it is confirmed or cancelled.
import type { Editor } from '@tiptap/core';
import { useEditorState } from '@tiptap/react';
import { Bold, ChevronDown, Code, Italic, Link, List, Strikethrough } from 'lucide-react';
import type { ReactNode } from 'react';
import { useState } from 'react';
import { Select } from 'radix-ui';
import { LinkEditor } from './LinkEditor';
import { MenuHost } from './MenuHost';
import type { BlockKind } from './menuRules';
import { BLOCK_KIND_ITEMS, currentBlockKind, formattingMenuApplies } from './menuRules';

/** Turns the selected blocks into paragraphs ("p") or headings of a level ("h1" to "h6"), focus back in the text. */
export function applyBlockKind(editor: Editor, kind: BlockKind): void {
  const chain = editor.chain().focus();
  if (kind === 'p') chain.setParagraph().run();
  else chain.setHeading({ level: Number(kind.slice(1)) as 1 | 2 | 3 | 4 | 5 | 6 }).run();
}

interface ToggleProps {
  label: string;
  active: boolean;
  onPress: () => void;
  children: ReactNode;
}

function ToggleButton({ label, active, onPress, children }: ToggleProps) {
  return (
    <button
      type="button"
      className={active ? 'ToolbarToggleItem ToolbarToggleItemActive' : 'ToolbarToggleItem'}
      aria-label={label}
      aria-pressed={active}
      onClick={onPress}
    >
      {children}
    </button>
  );
}

function BlockKindSelect({
  editor,
  kind,
  container,
}: {
  editor: Editor;
  kind: BlockKind | null;
  container: HTMLElement | null;
}) {
  return (
    <Select.Root value={kind ?? ''} onValueChange={(value) => applyBlockKind(editor, value as BlockKind)}>
      <Select.Trigger className="ToolbarButton" aria-label="Block kind">
        <Select.Value />
        <Select.Icon className="SelectIcon">
          <ChevronDown size={12} />
        </Select.Icon>
      </Select.Trigger>
      {/* The list opens inside the menu, so choosing from it keeps the menu and the selection. */}
      <Select.Portal container={container}>
        <Select.Content
          className="bubbleSelectContent"
          position="popper"
          onCloseAutoFocus={(event) => event.preventDefault()}
        >
          <Select.Viewport>
            {BLOCK_KIND_ITEMS.map((item) => (
              <Select.Item key={item.value} value={item.value} className="bubbleSelectItem">
                <Select.ItemText>{item.label}</Select.ItemText>
              </Select.Item>
            ))}
          </Select.Viewport>
        </Select.Content>
      </Select.Portal>
    </Select.Root>
  );
}

function FormattingButtons({
  editor,
  container,
  onLink,
}: {
  editor: Editor;
  container: HTMLElement | null;
  onLink: () => void;
}) {
  const state = useEditorState({
    editor,
    selector: ({ editor: current }) => ({
      kind: currentBlockKind(current.state),
      bulletList: current.isActive('bulletList'),
      bold: current.isActive('bold'),
      italic: current.isActive('italic'),
      strike: current.isActive('strike'),
      link: current.isActive('link'),
      code: current.isActive('code'),
    }),
  });
  const run = (command: (chain: ReturnType<Editor['chain']>) => ReturnType<Editor['chain']>) => () =>
    command(editor.chain().focus()).run();

  return (
    <>
      <BlockKindSelect editor={editor} kind={state.kind} container={container} />
      <ToggleButton label="Bullet list" active={state.bulletList} onPress={run((c) => c.toggleBulletList())}>
        <List size={15} />
      </ToggleButton>
      <ToggleButton label="Bold" active={state.bold} onPress={run((c) => c.toggleBold())}>
        <Bold size={15} />
      </ToggleButton>
      <ToggleButton label="Italic" active={state.italic} onPress={run((c) => c.toggleItalic())}>
        <Italic size={15} />
      </ToggleButton>
      <ToggleButton label="Strike" active={state.strike} onPress={run((c) => c.toggleStrike())}>
        <Strikethrough size={15} />
      </ToggleButton>
      <ToggleButton label="Link" active={state.link} onPress={onLink}>
        <Link size={15} />
      </ToggleButton>
      <ToggleButton label="Code" active={state.code} onPress={run((c) => c.toggleCode())}>
        <Code size={15} />
      </ToggleButton>
    </>
  );
}

export function FormattingMenu({ editor }: { editor: Editor }) {
  const [editingLink, setEditingLink] = useState(false);
  const [box, setBox] = useState<HTMLDivElement | null>(null);

  return (
    <MenuHost editor={editor} name="formattingMenu" applies={formattingMenuApplies}>
      <div className="FormattingMenu" ref={setBox}>
        {editingLink ? (
          <LinkEditor editor={editor} onConfirm={() => setEditingLink(false)} onCancel={() => setEditingLink(false)} />
        ) : (
          <FormattingButtons editor={editor} container={box} onLink={() => setEditingLink(true)} />
        )}
      </div>
    </MenuHost>
  );
}

// `FileSearchPalette`: the quick file search over the project tree. A modal
// dialog with a search field and a virtualised list of the entries whose path
// holds the typed text; arrows and Enter or a click choose one. Ctrl+K or
// Meta+K opens it from anywhere in the page (the code view included); however
// it closes, it starts again empty and the focus goes back where it was. A
// render error inside it stays inside the dialog.
import { Dialog, TextField, VisuallyHidden } from '@radix-ui/themes';
import { Search } from 'lucide-react';
import type { ChangeEvent, KeyboardEvent } from 'react';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { List, useListRef } from 'react-window';
import type { FileNode } from '../../../backend/messages';
import { afterNextPaint } from '../../../frame/afterNextPaint';
import { PaneBoundary } from '../../../frame/PaneBoundary';
import { FileSearchRow } from './FileSearchRow';
import { collectEntries, EntryIndex, Marker } from './matching';
import { isPaletteShortcut, listenForPageShortcut } from './shortcut';
import './search.css';

export const PALETTE_ROW_HEIGHT = 35;

export interface FileSearchPaletteProps {
  /** The project's root node. */
  node: FileNode;
  /** Called with the chosen entry's path. */
  onFileSelection: (path: string) => void;
  open: boolean;
  setOpen: (open: boolean) => void;
}

/** Where the focus goes back to on closing: not into a dialog, nor the page's search field (taking the focus opens the palette). */
function canTakeFocusBack(element: Element | null): element is HTMLElement {
  return (
    element instanceof HTMLElement &&
    element !== document.body &&
    element.closest('[role="dialog"], .searchFieldRow') === null
  );
}

/**
 * `value` once the page has painted a frame after it was given (`initial`
 * until then): work that follows the value then never delays the frame that
 * first shows what the value changed elsewhere.
 */
function usePaintedValue<T>(value: T, initial: T): T {
  const [painted, setPainted] = useState<{ value: T }>({ value: initial });
  useEffect(() => afterNextPaint(() => setPainted({ value })), [value]);
  return painted.value;
}

export function FileSearchPalette({ node, onFileSelection, open, setOpen }: FileSearchPaletteProps) {
  // The index of every entry (100,000 of them take about 13 ms) is built
  // after the new tree's first rows are painted, not in the task that draws
  // them; at once while the search is open, where its rows are the ones shown.
  const paintedNode = usePaintedValue<FileNode | null>(node, null);
  const indexedNode = open ? node : paintedNode;
  const index = useMemo(() => new EntryIndex(indexedNode ? collectEntries(indexedNode) : []), [indexedNode]);
  const close = useCallback(() => setOpen(false), [setOpen]);
  const returnFocus = useRef<HTMLElement | null>(null);

  // The shortcut is taken on key down, before the focused element sees it:
  // the code view would take Ctrl+K as the start of a two-key command and
  // swallow the next key, and a text field would get the "k". A key up may
  // come after the modifier was let go (or, with the Command key on macOS, not at all).
  useEffect(() => {
    const stopListening = listenForPageShortcut(isPaletteShortcut, () => {
      if (canTakeFocusBack(document.activeElement)) returnFocus.current = document.activeElement;
      setOpen(true);
    });
    const onFocusIn = (event: FocusEvent) => {
      if (canTakeFocusBack(event.target as Element | null)) returnFocus.current = event.target as HTMLElement;
    };
    const onKeyUp = (event: globalThis.KeyboardEvent) => {
      if (event.key === 'Escape') close();
    };
    document.addEventListener('focusin', onFocusIn);
    document.addEventListener('keyup', onKeyUp);
    return () => {
      stopListening();
      document.removeEventListener('focusin', onFocusIn);
      document.removeEventListener('keyup', onKeyUp);
    };
  }, [setOpen, close]);

  const choose = useCallback(
    (path: string) => {
      onFileSelection(path);
      close();
    },
    [onFileSelection, close],
  );

  return (
    <Dialog.Root open={open} onOpenChange={(next) => (next ? setOpen(true) : close())}>
      <Dialog.Content
        className="fileSearchDialog"
        maxWidth="600px"
        aria-describedby={undefined}
        onCloseAutoFocus={(event) => {
          event.preventDefault();
          const target = returnFocus.current;
          if (target?.isConnected) target.focus({ preventScroll: true });
        }}
      >
        <VisuallyHidden>
          <Dialog.Title>Search files</Dialog.Title>
        </VisuallyHidden>
        <PaneBoundary name="quick file search">
          <PaletteBody index={index} onChoose={choose} />
        </PaneBoundary>
      </Dialog.Content>
    </Dialog.Root>
  );
}

/**
 * The field and the list; mounted with each opening, so the search starts
 * empty. The dialog gives the focus to the field, its first focusable element,
 * and brings it back there should anything outside take it (the guide editor
 * focusing itself late, say); a field that took the focus on its own before
 * the dialog was ready to track it would not get it back.
 */
function PaletteBody({ index, onChoose }: { index: EntryIndex; onChoose: (path: string) => void }) {
  const [searchText, setSearchText] = useState('');
  const [selectedItemIdx, setSelectedItemIdx] = useState(0);
  const listRef = useListRef(null);

  const items = useMemo(() => index.filter(searchText), [index, searchText]);
  const marker = useMemo(() => new Marker(searchText), [searchText]);

  const choose = useCallback(
    (at: number) => {
      const entry = items[at];
      if (entry !== undefined) onChoose(entry.path);
    },
    [items, onChoose],
  );

  const moveTo = (at: number) => {
    setSelectedItemIdx(at);
    listRef.current?.scrollToRow({ index: at, align: 'auto' });
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'ArrowUp' && selectedItemIdx > 0) moveTo(selectedItemIdx - 1);
    else if (event.key === 'ArrowDown' && selectedItemIdx < items.length - 1) moveTo(selectedItemIdx + 1);
    else if (event.key === 'Enter') choose(selectedItemIdx);
  };

  const onChange = (event: ChangeEvent<HTMLInputElement>) => {
    setSearchText(event.target.value);
    setSelectedItemIdx(0);
  };

  const rowProps = useMemo(
    () => ({ items, selectedItemIdx, searchText, marker, onSelect: choose }),
    [items, selectedItemIdx, searchText, marker, choose],
  );

  return (
    <>
      <TextField.Root
        className="fileSearchField"
        size="3"
        variant="surface"
        placeholder="Search files..."
        aria-label="Search files"
        value={searchText}
        onChange={onChange}
        onKeyDown={onKeyDown}
      >
        <TextField.Slot>
          <Search width={16} height={16} />
        </TextField.Slot>
      </TextField.Root>
      <div className="fileSearchColumn">
        <List
          listRef={listRef}
          className="fileSearchList"
          rowComponent={FileSearchRow}
          rowCount={items.length}
          rowHeight={PALETTE_ROW_HEIGHT}
          rowProps={rowProps}
          style={{ height: 430, width: 595 }}
        />
      </div>
    </>
  );
}

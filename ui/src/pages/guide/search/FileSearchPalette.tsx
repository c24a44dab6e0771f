// `FileSearchPalette`: the quick file search over the project tree. A modal
// dialog with a search field and a virtualised list of the entries whose path
// holds the typed text; arrows and Enter or a click choose one. Ctrl+K or
// Meta+K opens it; however it closes, it starts again empty.
import { Dialog, TextField, VisuallyHidden } from '@radix-ui/themes';
import { Search } from 'lucide-react';
import type { ChangeEvent, KeyboardEvent } from 'react';
import { useCallback, useEffect, useMemo, useState } from 'react';
import { List, useListRef } from 'react-window';
import type { FileNode } from '../../../backend/messages';
import { FileSearchRow } from './FileSearchRow';
import { collectEntries, EntryIndex, Marker } from './matching';
import { isPaletteShortcut } from './shortcut';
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

export function FileSearchPalette({ node, onFileSelection, open, setOpen }: FileSearchPaletteProps) {
  const [searchText, setSearchText] = useState('');
  const [selectedItemIdx, setSelectedItemIdx] = useState(0);
  const listRef = useListRef(null);

  const index = useMemo(() => new EntryIndex(collectEntries(node)), [node]);
  const items = useMemo(() => index.filter(searchText), [index, searchText]);
  const marker = useMemo(() => new Marker(searchText), [searchText]);

  const close = useCallback(() => {
    setOpen(false);
    setSearchText('');
    setSelectedItemIdx(0);
  }, [setOpen]);

  const choose = useCallback(
    (index: number) => {
      const entry = items[index];
      if (entry === undefined) return;
      onFileSelection(entry.path);
      close();
    },
    [items, onFileSelection, close],
  );

  // The shortcut is taken on key down: a key up may come after the modifier
  // was let go (or, with the Command key on macOS, not at all).
  useEffect(() => {
    const onKeyDown = (event: globalThis.KeyboardEvent) => {
      if (isPaletteShortcut(event)) setOpen(true);
    };
    const onKeyUp = (event: globalThis.KeyboardEvent) => {
      if (event.key === 'Escape') close();
    };
    document.addEventListener('keydown', onKeyDown);
    document.addEventListener('keyup', onKeyUp);
    return () => {
      document.removeEventListener('keydown', onKeyDown);
      document.removeEventListener('keyup', onKeyUp);
    };
  }, [setOpen, close]);

  const moveTo = (index: number) => {
    setSelectedItemIdx(index);
    listRef.current?.scrollToRow({ index, align: 'auto' });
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
    <Dialog.Root open={open} onOpenChange={(next) => (next ? setOpen(true) : close())}>
      {/* The focus does not go back to the page's search field on closing: taking the focus opens the palette. */}
      <Dialog.Content
        className="fileSearchDialog"
        maxWidth="600px"
        aria-describedby={undefined}
        onCloseAutoFocus={(event) => event.preventDefault()}
      >
        <VisuallyHidden>
          <Dialog.Title>Search files</Dialog.Title>
        </VisuallyHidden>
        <TextField.Root
          className="fileSearchField"
          size="3"
          variant="surface"
          placeholder="Search files..."
          value={searchText}
          autoFocus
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
      </Dialog.Content>
    </Dialog.Root>
  );
}

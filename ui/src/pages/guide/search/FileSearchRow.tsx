// `FileSearchRow`: one 35 px row of the quick file search list: a file icon
// and the entry's full path with the parts that match the typed text marked.
import { File } from 'lucide-react';
import type { RowComponentProps } from 'react-window';
import type { SearchEntry } from './matching';
import { Marker, splitByMarks } from './matching';

export interface FileSearchRowData {
  items: readonly SearchEntry[];
  selectedItemIdx: number;
  searchText: string;
  /** Marks the paths for `searchText`; shared by the rows of one list. */
  marker: Marker;
  onSelect: (index: number) => void;
}

export function FileSearchRow({
  index,
  style,
  ariaAttributes,
  items,
  selectedItemIdx,
  marker,
  onSelect,
}: RowComponentProps<FileSearchRowData>) {
  const { path } = items[index];
  const selected = index === selectedItemIdx;
  return (
    <div
      {...ariaAttributes}
      className={selected ? 'fileSearchItem fileSearchItemSelected' : 'fileSearchItem'}
      aria-current={selected || undefined}
      style={style}
      onClick={() => onSelect(index)}
    >
      <File size={15} strokeWidth={1} className="fileSearchIcon" />
      <span>
        {splitByMarks(path, marker.ranges(path)).map((piece, at) =>
          piece.marked ? (
            <mark key={at} className="fileSearchMark">
              {piece.text}
            </mark>
          ) : (
            piece.text
          ),
        )}
      </span>
    </div>
  );
}

// `FileSearchRow`: one 35 px row of the quick file search list: a file icon
// and the entry's path with the parts that match the typed text marked, cut
// in the middle when it is too long for the row so that the name shows.
import { File } from 'lucide-react';
import type { RowComponentProps } from 'react-window';
import { ShortPath } from '../../../frame/ShortPath';
import type { Marker, SearchEntry } from './matching';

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
      <ShortPath path={path} marks={marker.ranges(path)} markClassName="fileSearchMark" />
    </div>
  );
}

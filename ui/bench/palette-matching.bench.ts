// Speed of the quick file search per keystroke on 100,000 entries: what the
// palette does (the substring filter, then the marks of the rows in view),
// and the worst case of marking every shown path.
// Run with `npx vitest bench --run` in ui/; one frame is 16 ms.
import { bench, describe } from 'vitest';
import type { FileNode } from '../src/backend/messages';
import { collectEntries, EntryIndex, Marker } from '../src/pages/guide/search/matching';

/** 100,001 entries: the root and 1,000 folders of 99 files, paths like a real project's. */
function bigTree(): FileNode {
  const folders: FileNode[] = [];
  for (let f = 0; f < 1000; f++) {
    const dir = `/home/dev/project/packages/module${f % 40}/src/components/feature${f}`;
    const files: FileNode[] = [];
    for (let i = 0; i < 99; i++) files.push({ name: `Widget${i}.tsx`, path: `${dir}/Widget${i}.tsx`, children: [] });
    folders.push({ name: `feature${f}`, path: dir, children: files });
  }
  return { name: 'project', path: '/home/dev/project/', children: folders };
}

const index = new EntryIndex(collectEntries(bigTree()));
if (index.entries.length !== 100_001) throw new Error(`expected 100001 entries, got ${index.entries.length}`);

/** Filters, then marks the first `rows` shown paths (all of them when absent). */
function keystroke(text: string, rows?: number): number {
  const shown = index.filter(text).slice(0, rows);
  const marker = new Marker(text);
  let marks = 0;
  for (const entry of shown) marks += marker.ranges(entry.path).length;
  return marks;
}

// The list is 430 px tall with 35 px rows: 13 rows in view, 3 more drawn on each side.
const ROWS_DRAWN = 16;

describe('quick file search, 100,000 entries', () => {
  bench('keystroke: filter, mark the rows drawn, "Widget1" (11% shown)', () => {
    keystroke('Widget1', ROWS_DRAWN);
  });
  bench('keystroke: filter, mark the rows drawn, "s" (all shown)', () => {
    keystroke('s', ROWS_DRAWN);
  });
  bench('keystroke: filter, mark the rows drawn, "feature12/" (0.1% shown)', () => {
    keystroke('feature12/', ROWS_DRAWN);
  });
  bench('worst case: filter and mark every shown path, "s" (all shown, several marks each)', () => {
    keystroke('s');
  });
});

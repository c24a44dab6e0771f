// Shapes of the values the back-end commands answer with. Keys are the wire
// keys exactly as the back end writes them.

export interface Document {
  name: string;
  path: string;
}

export interface FileNode {
  name: string;
  path: string;
  children: FileNode[];
}

export interface CodeRange {
  start_row: number;
  start_col: number;
  end_row: number;
  end_col: number;
}

/**
 * Symbol ranges as one flat array, four numbers per range: the step of its
 * start row from the previous range's (from 0 for the first), its start
 * column, its row count beyond the first and its end column.
 */
export interface CompactRanges {
  compact: number[];
}

export interface CodeSymbol {
  kind: string;
  id: string;
  name: string;
  start_line: number;
  start_col: number;
  end_line: number;
  end_col: number;
  parser_version: string;
}

/** A language whose files have symbols, and its file extensions without the dot. */
export interface Language {
  name: string;
  extensions: string[];
}

export interface Languages {
  items: Language[];
}

/** Why a symbol is offered as the new target of a link that no longer resolves. */
export type SuggestionReason = 'edited in place' | 'renamed' | 'moved in the file' | 'moved to another file';

/** A symbol a broken link most likely points to now, in the file `filePath`. */
export interface SymbolSuggestion {
  symbol: CodeSymbol;
  filePath: string;
  reason: SuggestionReason;
}

/**
 * What changed on disk: the watcher's generation, whether the project's tree
 * changed since the generation asked about, and the stamps (modification
 * time, size, inode) of the guide and the shown file, null when missing.
 */
export interface WatchChanges {
  generation: number;
  tree: boolean;
  guide: string | null;
  file: string | null;
}

/** What `export_site` did: whether everything was resolved and written, its summary line, and each problem. */
export interface SiteExport {
  complete: boolean;
  summary: string;
  problems: string[];
}

/** The failure values of `open_project`. */
export type CommandError = 'NoProjectFound' | 'GuidesFolderNotFound' | 'InternalError';

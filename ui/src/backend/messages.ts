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

export interface CodeRanges {
  items: CodeRange[];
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

/** The failure values of `open_project`. */
export type CommandError = 'NoProjectFound' | 'GuidesFolderNotFound' | 'InternalError';

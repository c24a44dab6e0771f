// BackendClient: one method per back-end command. It holds no state; each
// call sends one command with its argument object and resolves with the
// reply or rejects with a BackendError whose message is the failure.
import { type CompactFileTree, readCompactFileTree } from './compactFileTree';
import { invoke } from './transport';
import type {
  CodeRange,
  CompactRanges,
  CodeSymbol,
  Document,
  FileNode,
  Languages,
  SiteExport,
  SymbolSuggestion,
  WatchChanges,
} from './messages';

export class BackendClient {
  openProject(path: string): Promise<Document[]> {
    return invoke('open_project', { path });
  }

  getFileContent(path: string): Promise<string | null> {
    return invoke('get_file_content', { path });
  }

  /** The symbol at a position, its identifier made by the rules of `version` ("0.1" when left out). */
  getSymbolInLocation(filePath: string, row: number, column: number, version?: string): Promise<CodeSymbol | null> {
    return invoke(
      'find_symbol_in_position',
      version === undefined ? { filePath, row, column } : { filePath, row, column, version },
    );
  }

  getLocationForId(filePath: string, id: string, version: string): Promise<CodeRange | null> {
    return invoke('symbol_details_from_id', { filePath, id, version });
  }

  /**
   * For a link whose symbol is no longer found: up to five symbols it most
   * likely points to now, best first (none when the link still resolves).
   */
  suggestSymbols(filePath: string, id: string, version: string, name: string): Promise<SymbolSuggestion[] | null> {
    return invoke('suggest_symbols', { filePath, id, version, name });
  }

  /** The project's file tree, asked for in the compact form. */
  async getFiles(): Promise<FileNode> {
    return readCompactFileTree(await invoke<CompactFileTree>('get_files', { form: 'compact' }));
  }

  /** Null once the text is written; rejects with "Could not save NAME: REASON" otherwise. */
  saveFileContent(path: string, content: string): Promise<null> {
    return invoke('save_file_content', { path, content });
  }

  /** Null once the guide exists; rejects with "Could not create NAME.md: REASON" otherwise. */
  createGuide(name: string): Promise<null> {
    return invoke('create_guide', { name });
  }

  /** The languages whose files have symbols, in the back end's order. */
  getLanguages(): Promise<Languages> {
    return invoke('get_languages');
  }

  /** The ranges of the symbols a link made by the rules of `version` can point at, in the compact form. */
  getSymbolRanges(filePath: string, version: string): Promise<CompactRanges | null> {
    return invoke('symbols_for_file', { filePath, version, form: 'compact' });
  }

  /** Changes on disk since the watcher's generation `since`, and the stamps of `guide` and `file` ("" for none). */
  watchChanges(since: number, guide: string, file: string): Promise<WatchChanges> {
    return invoke('watch_changes', { since, guide, file });
  }

  /** Writes the open project's guides as a static site into `folder` (absolute); rejects with the reason when refused. */
  exportSite(folder: string): Promise<SiteExport> {
    return invoke('export_site', { folder });
  }
}

/** The one client the whole UI shares. */
export const backendClient = new BackendClient();

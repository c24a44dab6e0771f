// The code editor component, set up once: its core with the colouring of the
// languages a project is likely to hold (each tokenizer loads on first use),
// the generic background worker bundled with the app, and the "monokai"
// colour theme.
import * as monaco from 'monaco-editor/editor';
import EditorWorker from 'monaco-editor/editor/editor.worker?worker';
import 'monaco-editor/languages/definitions/typescript/register';
import 'monaco-editor/languages/definitions/javascript/register';
import 'monaco-editor/languages/definitions/rust/register';
import 'monaco-editor/languages/definitions/css/register';
import 'monaco-editor/languages/definitions/scss/register';
import 'monaco-editor/languages/definitions/less/register';
import 'monaco-editor/languages/definitions/markdown/register';
import 'monaco-editor/languages/definitions/html/register';
import 'monaco-editor/languages/definitions/xml/register';
import 'monaco-editor/languages/definitions/yaml/register';
import 'monaco-editor/languages/definitions/ini/register';
import 'monaco-editor/languages/definitions/python/register';
import 'monaco-editor/languages/definitions/go/register';
import 'monaco-editor/languages/definitions/cpp/register';
import 'monaco-editor/languages/definitions/java/register';
import 'monaco-editor/languages/definitions/ruby/register';
import 'monaco-editor/languages/definitions/php/register';
import 'monaco-editor/languages/definitions/shell/register';
import 'monaco-editor/languages/definitions/sql/register';
import 'monaco-editor/languages/definitions/dockerfile/register';
import { MONOKAI_THEME } from './monokaiTheme';

export { monaco };
export type CodeEditor = monaco.editor.IStandaloneCodeEditor;

// Only the colouring of languages is loaded, never their language services,
// so every worker the editor asks for is the generic one.
self.MonacoEnvironment = { getWorker: () => new EditorWorker() };

/** Registers the "monokai" theme; done before each editor is created. */
export function defineMonokaiTheme(): void {
  monaco.editor.defineTheme('monokai', MONOKAI_THEME);
}

// Extensions the editor's languages do not list, and the language whose
// syntax covers them: JSON, Python stubs and Rake files.
const COLOURED_AS: Readonly<Record<string, string>> = { '.json': 'javascript', '.pyi': 'python', '.rake': 'ruby' };

/**
 * The language the file at `path` is coloured as: the one whose file
 * extensions hold the path's extension (or COLOURED_AS names), TypeScript
 * otherwise.
 */
export function languageForPath(path: string | null): string {
  const name = (path ?? '').split('/').pop() ?? '';
  const dot = name.lastIndexOf('.');
  if (dot <= 0) return 'typescript';
  const extension = name.slice(dot).toLowerCase();
  if (Object.hasOwn(COLOURED_AS, extension)) return COLOURED_AS[extension];
  const language = monaco.languages.getLanguages().find((entry) => entry.extensions?.includes(extension));
  return language?.id ?? 'typescript';
}

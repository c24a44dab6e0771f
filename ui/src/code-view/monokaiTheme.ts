// The code view's colour theme "monokai": the editor's built-in dark theme
// with these editor colours and token rules (a later rule for the same scope
// wins).
import type { editor } from 'monaco-editor/editor';

const ruleTable: [foreground: string | null, extra: { background?: string; fontStyle?: string }, scopes: string[]][] = [
  [null, { background: '1D1F21' }, ['']],
  ['969896', {}, ['comment']],
  ['ced1cf', {}, ['keyword.operator.class', 'constant.other', 'source.php.embedded.line']],
  [
    'cc6666',
    {},
    [
      'variable',
      'support.other.variable',
      'string.other.link',
      'string.regexp',
      'entity.name.tag',
      'entity.other.attribute-name',
      'meta.tag',
      'declaration.tag',
      'markup.deleted.git_gutter',
    ],
  ],
  [
    'de935f',
    {},
    [
      'constant.numeric',
      'constant.language',
      'support.constant',
      'constant.character',
      'variable.parameter',
      'punctuation.section.embedded',
      'keyword.other.unit',
    ],
  ],
  ['f0c674', {}, ['entity.name.class', 'entity.name.type.class', 'support.type', 'support.class']],
  [
    'b5bd68',
    {},
    ['string', 'constant.other.symbol', 'entity.other.inherited-class', 'markup.heading', 'markup.inserted.git_gutter'],
  ],
  ['8abeb7', {}, ['keyword.operator', 'constant.other.color']],
  [
    '81a2be',
    {},
    [
      'entity.name.function',
      'meta.function-call',
      'support.function',
      'keyword.other.special-method',
      'meta.block-level',
      'markup.changed.git_gutter',
    ],
  ],
  ['b294bb', {}, ['keyword', 'storage', 'storage.type', 'entity.name.tag.css']],
  ['ced2cf', { background: 'df5f5f' }, ['invalid']],
  ['ced2cf', { background: '82a3bf' }, ['meta.separator']],
  ['ced2cf', { background: 'b798bf' }, ['invalid.deprecated']],
  [
    'ffffff',
    {},
    ['markup.inserted.diff', 'markup.deleted.diff', 'meta.diff.header.to-file', 'meta.diff.header.from-file'],
  ],
  ['718c00', {}, ['markup.inserted.diff', 'meta.diff.header.to-file']],
  ['c82829', {}, ['markup.deleted.diff', 'meta.diff.header.from-file']],
  ['ffffff', { background: '4271ae' }, ['meta.diff.header.from-file', 'meta.diff.header.to-file']],
  ['3e999f', { fontStyle: 'italic' }, ['meta.diff.range']],
];

export const MONOKAI_THEME: editor.IStandaloneThemeData = {
  base: 'vs-dark',
  inherit: true,
  rules: ruleTable.flatMap(([foreground, extra, scopes]) =>
    scopes.map((token) => ({ token, ...(foreground === null ? {} : { foreground }), ...extra })),
  ),
  colors: {
    'editor.foreground': '#C5C8C6',
    'editor.background': '#1D1F21',
    'editor.selectionBackground': '#373B41',
    'editor.lineHighlightBackground': '#282A2E',
    'editorCursor.foreground': '#AEAFAD',
    'editorWhitespace.foreground': '#4B4E55',
  },
};

// Guide file format: conversions between a guide's markdown text and the
// editor document (plain `{type, attrs, content, marks, text}` JSON), as
// docs/guide-format.md describes. Pure TypeScript with no DOM or editor
// import, so tools and tests run it in Node. The writer and the reader live in
// writer.ts and reader.ts; this module is their one public entry.
export type { DocMark, DocNode } from './document';
export {
  LINK_READ_ATTRS,
  MARK_ORDER,
  SYMBOL_TARGET_PREFIX,
  SYMBOL_TARGET_SEPARATOR,
  VERBATIM_BLOCK,
  VERBATIM_INLINE,
} from './document';
export { documentToMarkdown } from './writer';
export type { GuideReading } from './reader';
export {
  GuideReadError,
  markdownToDocument,
  MAX_EMPHASIS_WORK,
  MAX_NESTING,
  readGuide,
  TOO_DEEP_MESSAGE,
  TOO_MANY_MARKERS_MESSAGE,
  UNREADABLE_MESSAGE,
  UNSTABLE_MESSAGE,
  WRONG_TYPE_MESSAGE,
} from './reader';

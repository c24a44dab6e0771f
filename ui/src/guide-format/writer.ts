// Guide writer: turns the editor document into guide markdown (the format is
// described in docs/guide-format.md). This part writes the blocks and the
// reference links at the end; inlineWriter.ts writes the content of
// paragraphs and headings, and escaping.ts keeps text from changing meaning,
// so that reading the text back gives the document's saved form.
import type { DocNode } from './document';
import { isEmptyParagraph, joinParagraphRuns, VERBATIM_BLOCK } from './document';
import { destinationToMarkdown } from './escaping';
import { inlineToMarkdown, unwritableBreaksAsLineEnds, type WriterState } from './inlineWriter';

interface BlockOutput {
  text: string;
  /** Whether a line of text comes right before `text` (for blocks written apart, then indented). */
  afterText?: boolean;
}

const BARE_MARKER_LINE = /^ *(?:-|\d+\.) *$/;

/** Whether the last line written holds text that a following line could continue or underline. */
function endsWithTextLine(out: BlockOutput): boolean {
  if (out.text.length === 0) return out.afterText === true;
  if (!out.text.endsWith('\n')) return false;
  const line = lastLine(out.text);
  return line.length > 0 && !BARE_MARKER_LINE.test(line);
}

/** The last complete line of `text`, without its line end. */
function lastLine(text: string): string {
  return text.slice(text.lastIndexOf('\n', text.length - 2) + 1, -1);
}

/**
 * The blocks as written: neighbouring paragraphs are written as one, so that
 * the text is the same as for the paragraph they are read back as.
 */
function writtenBlocks(blocks: DocNode[]): DocNode[] {
  return joinParagraphRuns(
    blocks.map((block) =>
      block.type === 'paragraph'
        ? { ...block, content: unwritableBreaksAsLineEnds(block.content ?? [], false) }
        : block,
    ),
  );
}

function indentLines(text: string, indent: string): string {
  if (indent.length === 0) return text;
  return text.replace(/^(?=[^\n])/gm, indent);
}

function firstLineIsEmpty(list: DocNode): boolean {
  const item = list.content?.find((child) => child.type === 'listItem');
  const first = item?.content?.[0];
  return first === undefined || isEmptyParagraph(first);
}

/** Writes blocks one after another; `listIndent` is where the markers of lists at this level go. */
function blocksToMarkdown(
  blocks: DocNode[],
  depth: number,
  listIndent: string,
  state: WriterState,
  out: BlockOutput,
): void {
  for (const block of writtenBlocks(blocks)) blockToMarkdown(block, depth, listIndent, state, out);
}

function blockToMarkdown(
  block: DocNode,
  depth: number,
  listIndent: string,
  state: WriterState,
  out: BlockOutput,
): void {
  const children = block.content ?? [];
  switch (block.type) {
    case 'heading': {
      const level = Math.min(6, Math.max(1, Number(block.attrs?.level ?? 1) || 1));
      out.text +=
        '#'.repeat(level) + ' ' + inlineToMarkdown(children, state, { blockStart: false, singleLine: true }) + '\n';
      return;
    }
    case 'paragraph':
      out.text += inlineToMarkdown(children, state, { blockStart: true, singleLine: false }) + '\n';
      return;
    case 'bulletList':
    case 'orderedList':
      listToMarkdown(block, depth, listIndent, state, out);
      return;
    case 'blockquote': {
      if (endsWithTextLine(out)) out.text += '\n';
      const inner: BlockOutput = { text: '' };
      blocksToMarkdown(children, 0, '', state, inner);
      const quoted = inner.text
        .replace(/\n$/, '')
        .replace(/^/gm, (_, offset: number) => (inner.text[offset] === '\n' ? '>' : '> '));
      out.text += quoted + '\n\n';
      return;
    }
    case 'codeBlock':
      out.text += codeBlockToMarkdown(block);
      return;
    case 'horizontalRule':
      if (endsWithTextLine(out)) out.text += '\n';
      out.text += '---\n';
      return;
    case VERBATIM_BLOCK:
      if (endsWithTextLine(out)) out.text += '\n';
      out.text += String(block.attrs?.source ?? '') + '\n\n';
      return;
    default:
      return;
  }
}

function codeBlockToMarkdown(block: DocNode): string {
  const text = (block.content ?? []).map((child) => child.text ?? '').join('');
  const info = typeof block.attrs?.language === 'string' ? block.attrs.language : '';
  const fenceChar = info.includes('`') ? '~' : '`';
  let longest = 0;
  for (const run of text.match(fenceChar === '`' ? /`{3,}/g : /~{3,}/g) ?? []) longest = Math.max(longest, run.length);
  const fence = fenceChar.repeat(Math.max(3, longest + 1));
  const escapedInfo = info
    .replace(/\\(?=[!-/:-@[-`{-~])/g, '\\\\')
    .replace(/&(?=#[0-9]{1,7};|#[xX][0-9a-fA-F]{1,6};|[A-Za-z][A-Za-z0-9]{0,31};)/g, '\\&');
  return fence + escapedInfo + '\n' + (text.length > 0 ? text + '\n' : '') + fence + '\n';
}

function listToMarkdown(list: DocNode, depth: number, listIndent: string, state: WriterState, out: BlockOutput): void {
  if (firstLineIsEmpty(list) && endsWithTextLine(out)) out.text += '\n';
  let counter = 1;
  for (const item of list.content ?? []) {
    if (item.type !== 'listItem') continue;
    const marker = list.type === 'orderedList' ? counter++ + '. ' : '- ';
    const childWidth = Math.max(4 * (depth + 1), listIndent.length + marker.length);
    const childIndent = ' '.repeat(childWidth);
    const contentIndent = ' '.repeat(listIndent.length + marker.length);
    out.text += listIndent + marker;
    const blocks = writtenBlocks(item.content ?? []);
    if (blocks.length === 0) out.text += '\n';
    blocks.forEach((child, index) => {
      if (index === 0 || child.type === 'bulletList' || child.type === 'orderedList') {
        blockToMarkdown(child, depth + 1, childIndent, state, out);
        return;
      }
      if (isEmptyParagraph(child) && BARE_MARKER_LINE.test(lastLine(out.text))) {
        // A second empty line would end the item; the empty paragraph is not kept anyway.
        return;
      }
      // Other blocks are written on their own and indented to stay inside the item.
      const inner: BlockOutput = { text: '', afterText: endsWithTextLine(out) };
      blockToMarkdown(child, 0, '', state, inner);
      out.text += indentLines(inner.text, contentIndent);
    });
  }
  out.text += '\n';
}

/** Turns an editor document into guide markdown. Never fails; a root that is not `doc` gives "". */
export function documentToMarkdown(doc: DocNode): string {
  if (doc === null || typeof doc !== 'object' || doc.type !== 'doc') return '';
  const state: WriterState = { links: [] };
  const out: BlockOutput = { text: '' };
  blocksToMarkdown(doc.content ?? [], 0, '', state, out);
  let text = out.text + '\n';
  for (const link of state.links) text += '\n[' + link.id + ']: ' + destinationToMarkdown(link.url);
  return text;
}

// The merges of the guide format (docs/guide-format.md) as a function: `savedForm` gives
// the document that saving a document and reading the file again yields.
// The reader uses it to tell a guide that saves back faithfully; tests use it
// as the expected side of every round trip.
import type { DocMark, DocNode } from './document';
import {
  EMPHASIS_ORDER,
  emphasisRunAt,
  isEmptyParagraph,
  joinParagraphRuns,
  LINK_READ_ATTRS,
  MARK_RANK,
  VERBATIM_BLOCK,
  VERBATIM_INLINE,
  sameMarks,
  WHITESPACE,
  writtenInlines,
} from './document';

/** One character of text, or one inline atom, with its marks. */
interface Unit {
  ch?: string;
  node?: DocNode;
  marks: DocMark[];
}

function normalMarks(marks: DocMark[] | undefined, allowed: (name: string) => boolean): DocMark[] {
  const out: DocMark[] = [];
  for (const mark of marks ?? []) {
    if (!(mark.type in MARK_RANK) || !allowed(mark.type) || out.some((m) => m.type === mark.type)) continue;
    if (mark.type === 'link') {
      const href = mark.attrs?.href;
      out.push({ type: 'link', attrs: { href: typeof href === 'string' ? href : '', ...LINK_READ_ATTRS } });
    } else {
      out.push({ type: mark.type });
    }
  }
  return out.sort((a, b) => MARK_RANK[a.type] - MARK_RANK[b.type]);
}

const ATOM_MARKS: Record<string, (name: string) => boolean> = {
  symbolLink: (name) => name !== 'link' && name !== 'code',
  hardBreak: (name) => name !== 'code',
  [VERBATIM_INLINE]: (name) => name !== 'code',
};

function hasMark(unit: Unit, name: string): boolean {
  return unit.marks.some((mark) => mark.type === name);
}

/** A blank or hard break that the writer moves out of emphasis markers: one not inside a link or code span. */
function isMovableBlank(unit: Unit): boolean {
  const blank = unit.ch !== undefined ? WHITESPACE.test(unit.ch) : unit.node!.type === 'hardBreak';
  return blank && !hasMark(unit, 'link') && !hasMark(unit, 'code');
}

function dropMark(unit: Unit, name: string): void {
  unit.marks = unit.marks.filter((mark) => mark.type !== name);
}

/**
 * Blanks at the edges of an emphasised run leave the run, following the
 * writer's nesting; `nodes` holds the units of each inline node.
 */
function settleEmphasis(nodes: Unit[][], available: readonly string[]): void {
  const nodeHas = (units: Unit[], name: string) => hasMark(units[0], name);
  let i = 0;
  while (i < nodes.length) {
    const run = emphasisRunAt(nodes, i, available, nodeHas);
    if (run === null) {
      i++;
      continue;
    }
    const runNodes = nodes.slice(i, run.end);
    settleEmphasis(
      runNodes,
      available.filter((mark) => mark !== run.mark),
    );
    const units = runNodes.flat();
    for (let k = 0; k < units.length && isMovableBlank(units[k]); k++) dropMark(units[k], run.mark);
    for (let k = units.length - 1; k >= 0 && isMovableBlank(units[k]); k--) dropMark(units[k], run.mark);
    i = run.end;
  }
}

function savedInlines(nodes: DocNode[], singleLine: boolean): DocNode[] {
  const known = writtenInlines(nodes);
  let end = known.length;
  while (end > 0 && known[end - 1].type === 'hardBreak') end--;
  const nodeUnits: Unit[][] = [];
  known.forEach((node, index) => {
    const units: Unit[] = [];
    nodeUnits.push(units);
    if (node.type === 'text' || (node.type === 'hardBreak' && (singleLine || index >= end))) {
      const marks = normalMarks(node.marks, () => true);
      const text = node.type === 'text' ? (node.text ?? '') : '\n';
      for (const ch of text) {
        // A line end cannot stand in a code span.
        const lineEnd = ch === '\n' || ch === '\r';
        units.push({ ch, marks: lineEnd ? marks.filter((mark) => mark.type !== 'code') : marks });
      }
    } else {
      units.push({
        node: { type: node.type, ...(node.attrs ? { attrs: node.attrs } : {}) },
        marks: normalMarks(node.marks, ATOM_MARKS[node.type]),
      });
    }
  });
  settleEmphasis(nodeUnits, EMPHASIS_ORDER);
  return unitsToInlines(nodeUnits.flat());
}

function unitsToInlines(units: Unit[]): DocNode[] {
  const out: DocNode[] = [];
  for (const unit of units) {
    const last = out[out.length - 1];
    if (unit.ch !== undefined) {
      if (last !== undefined && last.type === 'text' && sameMarks(last.marks ?? [], unit.marks)) last.text += unit.ch;
      else out.push({ type: 'text', text: unit.ch, ...(unit.marks.length > 0 ? { marks: unit.marks } : {}) });
    } else {
      out.push({ ...unit.node!, ...(unit.marks.length > 0 ? { marks: unit.marks } : {}) });
    }
  }
  return out;
}

function normalLanguage(language: unknown): string | null {
  if (typeof language !== 'string') return null;
  const match = /^(\S+)\s*(.*?)\s*$/.exec(language.trim());
  if (match === null) return null;
  return match[2].length > 0 ? match[1] + ' ' + match[2] : match[1];
}

function savedBlock(block: DocNode): DocNode | null {
  const content = block.content ?? [];
  switch (block.type) {
    case 'heading': {
      const level = Math.min(6, Math.max(1, Number(block.attrs?.level ?? 1) || 1));
      return { type: 'heading', attrs: { level }, content: savedInlines(content, true) };
    }
    case 'paragraph':
      return { type: 'paragraph', content: savedInlines(content, false) };
    case 'bulletList':
    case 'orderedList':
      return {
        type: block.type,
        ...(block.type === 'orderedList' ? { attrs: { start: 1 } } : {}),
        content: content.filter((item) => item.type === 'listItem').map(savedItem),
      };
    case 'blockquote': {
      const blocks = savedBlocks(content);
      return { type: 'blockquote', content: blocks.length > 0 ? blocks : [{ type: 'paragraph', content: [] }] };
    }
    case 'codeBlock': {
      const text = content.map((child) => child.text ?? '').join('');
      return {
        type: 'codeBlock',
        attrs: { language: normalLanguage(block.attrs?.language) },
        content: text.length > 0 ? [{ type: 'text', text }] : [],
      };
    }
    case 'horizontalRule':
      return { type: 'horizontalRule' };
    case VERBATIM_BLOCK:
      return { type: VERBATIM_BLOCK, attrs: { source: String(block.attrs?.source ?? '') } };
    default:
      return null;
  }
}

function savedItem(item: DocNode): DocNode {
  const content = savedBlocks(item.content ?? []);
  if (content.length === 0 || content[0].type !== 'paragraph') content.unshift({ type: 'paragraph', content: [] });
  return { type: 'listItem', content };
}

/**
 * Blocks after a save and a reload: neighbouring paragraphs become one,
 * joined by a line end; empty paragraphs vanish; neighbouring lists of the
 * same kind become one.
 */
function savedBlocks(blocks: DocNode[]): DocNode[] {
  const saved: DocNode[] = [];
  for (const block of blocks) {
    const one = savedBlock(block);
    if (one !== null) saved.push(one);
  }
  const merged = joinParagraphRuns(saved);
  const out: DocNode[] = [];
  for (const block of merged) {
    if (isEmptyParagraph(block)) continue;
    const last = out[out.length - 1];
    if (
      last !== undefined &&
      (block.type === 'bulletList' || block.type === 'orderedList') &&
      last.type === block.type
    ) {
      for (const item of block.content!) last.content!.push(item);
    } else {
      out.push(block);
    }
  }
  return out;
}

/** The document that writing `doc` and reading the text again gives. */
export function savedForm(doc: DocNode): DocNode {
  if (doc === null || typeof doc !== 'object' || doc.type !== 'doc') return { type: 'doc', content: [] };
  return { type: 'doc', content: savedBlocks(doc.content ?? []) };
}

// The menus' rules over editor states: the block kind of a selection and
// when the formatting menu and the link menu apply.
import { getSchema } from '@tiptap/core';
import { EditorState, NodeSelection, TextSelection } from '@tiptap/pm/state';
import { describe, expect, it } from 'vitest';
import { guideExtensions } from '../extensions';
import { currentBlockKind, formattingMenuApplies, linkMenuApplies } from './menuRules';

const schema = getSchema(guideExtensions({ onSymbolClick: () => {} }));
const text = (value: string, marks: object[] = []) => ({ type: 'text', text: value, marks });
const link = { type: 'link', attrs: { href: 'https://a.org' } };
const other = { type: 'link', attrs: { href: 'https://b.org' } };
const para = (...content: object[]) => ({ type: 'paragraph', content });
const heading = (level: number, ...content: object[]) => ({ type: 'heading', attrs: { level }, content });

const DOC = {
  type: 'doc',
  content: [
    para(text('plain '), text('linked', [link]), text('!')),
    heading(2, text('Title')),
    { type: 'bulletList', content: [{ type: 'listItem', content: [para(text('item'))] }] },
    heading(3, text('Sub')),
    para(
      text('a'),
      { type: 'symbolLink', attrs: { name: 'f', path: 'a.js', id: 'i', version: '0.1' } },
      text('b', [link]),
      text('c', [other]),
    ),
  ],
};

const doc = schema.nodeFromJSON(DOC);
const stateAt = (from: number, to = from) =>
  EditorState.create({ doc, selection: TextSelection.create(doc, from, to) });
/** Where the text node that is exactly `needle` starts, else where `needle` first occurs. */
const find = (needle: string) => {
  let exact = -1;
  let within = -1;
  doc.descendants((node, pos) => {
    if (!node.isText) return;
    if (exact === -1 && node.text === needle) exact = pos;
    if (within === -1 && node.text!.includes(needle)) within = pos + node.text!.indexOf(needle);
  });
  return exact !== -1 ? exact : within;
};

describe('currentBlockKind', () => {
  it.each([
    ['a word in a paragraph', find('plain'), find('plain') + 5, 'p'],
    ['a bare cursor in a paragraph', find('plain') + 2, undefined, 'p'],
    ['text in a level-2 heading', find('Title'), find('Title') + 3, 'h2'],
    ['a paragraph in a list item', find('item'), find('item') + 2, 'p'],
    ['a paragraph and a heading', find('!'), find('Title') + 2, null],
    ['a heading 2 and a heading 3', find('Title'), find('Sub') + 1, null],
  ])('%s: %s', (_what, from, to, expected) => {
    expect(currentBlockKind(stateAt(from, to))).toBe(expected);
  });
});

describe('menu visibility', () => {
  const symbolAt = find('a') + 1;
  it.each([
    ['plain text selected', true, false, () => stateAt(find('plain'), find('plain') + 5)],
    ['text partly linked', true, false, () => stateAt(find('plain'), find('linked') + 3)],
    ['linked text selected', false, true, () => stateAt(find('linked') + 1, find('linked') + 4)],
    ['all of a link selected', false, true, () => stateAt(find('linked'), find('linked') + 6)],
    ['a bare cursor inside a link', false, true, () => stateAt(find('linked') + 2)],
    ['a bare cursor at the start of a link', false, false, () => stateAt(find('linked'))],
    ['a bare cursor at the end of a link', false, false, () => stateAt(find('linked') + 6)],
    ['a bare cursor in plain text', false, false, () => stateAt(find('plain') + 2)],
    ['a cursor between two different links', false, false, () => stateAt(find('c'))],
    ['two different links selected', false, true, () => stateAt(find('b'), find('c') + 1)],
    [
      'a selected symbol link',
      false,
      false,
      () => EditorState.create({ doc, selection: NodeSelection.create(doc, symbolAt) }),
    ],
    ['a symbol link and linked text', false, true, () => stateAt(symbolAt, find('b') + 1)],
  ])('%s: formatting %s, link %s', (_what, formatting, linkMenu, state) => {
    expect([formattingMenuApplies(state()), linkMenuApplies(state())]).toEqual([formatting, linkMenu]);
  });
});

// isLinkable: the path's extension (after its last ".", or the whole path
// without one) compared exactly with the extensions that have symbols.
import { describe, expect, it } from 'vitest';
import { isLinkable } from './linking';

const extensions = new Set(['rs', 'py', 'pyi', 'c', 'h']);

describe('isLinkable', () => {
  it.each([
    ['src/app.py', true],
    ['types/app.pyi', true],
    ['lib/x.h', true],
    ['main.rs', true],
    ['src/app.PY', false],
    ['src/app.js', false],
    ['Makefile', false],
    ['src/py', false],
    ['py', true],
    ['archive.py.bak', false],
    [null, false],
  ])('%s: %s', (path, expected) => {
    expect(isLinkable(path, extensions)).toBe(expected);
  });

  it('links nothing while no extensions are known', () => {
    expect(isLinkable('src/app.py', new Set())).toBe(false);
  });
});

// Route matching and the guide route's parameters, end to end: a guide's
// location must match the guide route and give back the exact path and name.
import { describe, expect, it } from 'vitest';
import fc from 'fast-check';
import { matchRoute } from 'wouter';
import { compileRoutePattern, guideLocation, routePatterns } from './routes';
import { decodeRouteParam, encodeRouteParam } from './routeParams';

const matches = (pattern: string, path: string) => matchRoute(compileRoutePattern, pattern, path)[0];
const paramsOf = (path: string) => matchRoute(compileRoutePattern, routePatterns.guide, path)[1];

describe('route matching', () => {
  it.each([
    ['/', 'home'],
    ['', 'home'],
    ['/docs', 'docs'],
    ['/Docs', 'docs'],
    ['/docs/', 'docs'],
    ['/DOCS/', 'docs'],
    ['/write/a/b', 'guide'],
    ['/WRITE/a/b/', 'guide'],
    ['/write/a/b/c', undefined],
    ['/write/a/', undefined],
    ['/write//b', undefined],
    ['/docs//', undefined],
    ['/docs/x', undefined],
    ['/docsx', undefined],
    ['//', undefined],
    ['/nothing-here', undefined],
  ])('%j shows %s and no other page', (path, page) => {
    const shown = Object.entries(routePatterns).filter(([, pattern]) => matches(pattern, path));
    expect(shown.map(([name]) => name)).toEqual(page ? [page] : []);
  });

  it('keeps the letter case of parameters', () => {
    expect(paramsOf('/Write/aBc/XyZ/')).toMatchObject({ path: 'aBc', name: 'XyZ' });
  });
});

describe('guide route parameters', () => {
  const roundTrip = (path: string, name: string) => {
    const params = paramsOf(guideLocation({ path, name }));
    expect(params).not.toBeNull();
    expect(decodeRouteParam(params!.path)).toBe(path);
    expect(decodeRouteParam(params!.name)).toBe(name);
  };

  it.each([
    ['a folder and a name beyond U+00FF', '/home/me/café/docs/文档.md', '文档.md'],
    // Standard base64 of "?>?" is "Pz4/", of "ÿ" read as one byte "/w==".
    ['texts whose standard base64 holds "/"', '/p/?>?.md', 'ÿ.md'],
    ['emoji, spaces and percent signs', '/p/a b%2F😀.md', '%41 😀'],
  ])('round-trip %s', (_, path, name) => roundTrip(path, name));

  it('round-trips any text', () => {
    fc.assert(
      fc.property(fc.string({ unit: 'binary', minLength: 1 }), fc.string({ unit: 'binary', minLength: 1 }), roundTrip),
    );
  });

  it('never puts "/", "+" or "=" into a parameter', () => {
    fc.assert(
      fc.property(fc.string({ unit: 'binary', minLength: 1 }), (text) => {
        expect(encodeRouteParam(text)).toMatch(/^[A-Za-z0-9_-]+$/);
      }),
    );
  });

  it.each([
    ['standard base64 with "+"', 'a+b'],
    ['padding', 'QQ=='],
    ['a length no encoding gives', 'QUJDR'],
    ['unused trailing bits set', 'QR'],
    ['bytes that are not UTF-8', '_w'],
    ['a percent escape', '%41'],
  ])('rejects %s', (_, param) => {
    expect(decodeRouteParam(param)).toBeNull();
  });

  it('decodes a missing parameter as the empty text', () => {
    expect(decodeRouteParam('')).toBe('');
  });
});

import { describe, expect, it } from 'vitest';
import { withBuiltAddresses, withPrerender } from './prerenderHome';

describe('the prerendered home screen in index.html', () => {
  it('takes the place of the empty root element', () => {
    const page = '<body>\n    <div id="root"></div>\n  </body>';
    expect(withPrerender(page, '<h1>Quorvel</h1>')).toBe(
      '<body>\n    <div id="root"><h1>Quorvel</h1></div>\n  </body>',
    );
    expect(() => withPrerender('<body><main></main></body>', '<h1>Quorvel</h1>')).toThrow(/no <div id="root">/);
  });

  it('names the built files of the images it shows, and fails the build on one the build has not written', () => {
    const built = new Map([['src/assets/illustration.svg', 'assets/illustration-BoBJ.svg']]);
    expect(
      withBuiltAddresses('<link href="/src/assets/illustration.svg"/><img src="/src/assets/illustration.svg"/>', built),
    ).toBe('<link href="/assets/illustration-BoBJ.svg"/><img src="/assets/illustration-BoBJ.svg"/>');
    expect(() => withBuiltAddresses('<img src="/src/assets/logo.svg"/>', built)).toThrow(/src\/assets\/logo.svg/);
  });
});

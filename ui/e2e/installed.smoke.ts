// Smoke case of an installed program (QUORVEL_BINARY, for example
// /usr/bin/quorvel from the Debian package): it starts and shows the home
// screen with its version.
import { afterAll, beforeAll, describe, it } from 'vitest';
import { Browser, openPage, startApp, stopApp, waitForTexts } from './support';

describe('the installed program', () => {
  let browser: Browser;

  beforeAll(async () => {
    browser = await startApp();
  });

  afterAll(async () => {
    await stopApp(browser);
  });

  it('shows the home screen', async () => {
    await openPage(browser, '/');
    await waitForTexts(browser, 'Quorvel', 'Open a folder', 'Version ');
  });
});

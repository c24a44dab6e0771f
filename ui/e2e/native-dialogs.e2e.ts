// The shell's own dialogs, answered with real key presses on the X display:
// each call gets exactly the value of what the user chose.
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { Browser, Fixtures, openPage, startApp, stopApp, waitForTexts } from './support';

type Pending = { reply?: unknown };

describe('native dialogs', () => {
  let browser: Browser;
  const fixtures = new Fixtures();
  const folder = fixtures.folder('picked', { 'notes.md': '' });

  beforeAll(async () => {
    browser = await startApp();
    await openPage(browser, '/');
    await waitForTexts(browser, 'Open a folder');
  });

  afterAll(async () => {
    await stopApp(browser);
    fixtures.remove();
  });

  // Sends `message`, then presses `key` until the dialog has answered.
  async function answer(message: unknown, key: string): Promise<unknown> {
    await browser.execute((sent: unknown) => {
      const state = window as unknown as { pending: Pending };
      state.pending = {};
      (
        window as unknown as { webkit: { messageHandlers: { quorvel: { postMessage(m: unknown): Promise<string> } } } }
      ).webkit.messageHandlers.quorvel
        .postMessage(sent)
        .then((reply) => (state.pending.reply = JSON.parse(reply)));
    }, message);
    for (let attempt = 0; attempt < 40; attempt++) {
      await browser.pause(250);
      execFileSync('python3', [join(__dirname, 'press_key.py'), key]);
      await browser.pause(250);
      const pending = await browser.execute(() => (window as unknown as { pending: Pending }).pending);
      if ('reply' in pending) return pending.reply;
    }
    throw new Error(`no answer to ${JSON.stringify(message)}`);
  }

  it.each([
    {
      message: { service: 'dialog_open', args: { directory: true, multiple: true, defaultPath: folder } },
      key: 'Return',
      reply: { ok: [folder] },
    },
    { message: { service: 'dialog_open', args: { directory: true } }, key: 'Escape', reply: { ok: null } },
    {
      message: { service: 'dialog_save', args: { defaultPath: join(folder, 'new.md') } },
      key: 'Return',
      reply: { ok: join(folder, 'new.md') },
    },
    { message: { service: 'dialog_ask', args: { message: 'Sure?' } }, key: 'Escape', reply: { ok: false } },
    {
      message: { service: 'dialog_message', args: { message: 'Hello', kind: 'warning' } },
      key: 'Return',
      reply: { ok: null },
    },
  ])('$message.service answers $key with the choice', async ({ message, key, reply }) => {
    expect(await answer(message, key)).toEqual(reply);
  });
});

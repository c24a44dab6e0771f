// Only the app's own pages reach the back end: the page channel answers the
// app's page, while a foreign page can neither be loaded into the window
// (top level or frame) nor run script in a frame the page makes.
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { Browser, currentPath, openPage, startApp, stopApp, waitForTexts } from './support';

type Reply = { ok?: unknown; err?: unknown };

// A page on another origin that tries the channel and reports what it got.
const foreignPage = `<!doctype html><title>foreign</title><script>
  const report = (outcome) => fetch('/report?' + encodeURIComponent(JSON.stringify(outcome)));
  try {
    window.webkit.messageHandlers.quorvel.postMessage({ cmd: 'get_documents' }).then(report, (e) => report({ thrown: String(e) }));
  } catch (e) { report({ thrown: String(e) }); }
</script>`;

function send(browser: Browser, message: unknown): Promise<Reply> {
  return browser.executeAsync((sent: unknown, done: (reply: Reply) => void) => {
    type Handler = { postMessage(message: unknown): Promise<string> };
    const handler = (window as unknown as { webkit: { messageHandlers: { quorvel: Handler } } }).webkit.messageHandlers
      .quorvel;
    // Replies come as their JSON text.
    handler.postMessage(sent).then(
      (text) => done(JSON.parse(text)),
      (error: unknown) => done({ err: `rejected: ${String(error)}` }),
    );
  }, message);
}

describe('the page channel and the navigation lock', () => {
  let browser: Browser;
  let server: Server;
  let foreignUrl = '';
  const requests: string[] = [];

  beforeAll(async () => {
    server = createServer((request, response) => {
      requests.push(request.url ?? '');
      response.writeHead(200, { 'Content-Type': 'text/html' });
      response.end(foreignPage);
    });
    await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
    foreignUrl = `http://127.0.0.1:${(server.address() as AddressInfo).port}/foreign.html`;
    browser = await startApp();
    await openPage(browser, '/');
    await waitForTexts(browser, 'Open a folder');
  });

  afterAll(async () => {
    await stopApp(browser);
    await new Promise((resolve) => server.close(resolve));
  });

  it('answers the app page: commands, application name and version, router failures', async () => {
    expect(await send(browser, { cmd: 'get_documents' })).toEqual({ ok: null });
    expect(await send(browser, { cmd: 'Open_Project', args: {} })).toEqual({ err: 'command Open_Project not found' });
    expect(await send(browser, { service: 'app_name' })).toEqual({ ok: 'quorvel' });
    expect(await send(browser, { service: 'app_version' })).toEqual({ ok: '0.2.10' });
    const tree = await send(browser, { cmd: 'get_files' });
    expect(tree.err).toEqual(expect.any(String));
  });

  it('refuses shell services the page may not use, and links outside the pattern', async () => {
    for (const service of ['window_close', 'hide', 'shell_execute', 'process_exit']) {
      expect((await send(browser, { service })).err).toEqual(expect.any(String));
    }
    expect((await send(browser, { service: 'open_link', args: { url: 'ftp://example.com/file' } })).err).toEqual(
      expect.any(String),
    );
    expect((await send(browser, { service: 'open_link', args: { url: 'javascript:alert(1)' } })).err).toEqual(
      expect.any(String),
    );
  });

  it('never loads a foreign page into the window, whoever asks', async () => {
    // The refused load never finishes: WebDriver gives up after the page-load time-out.
    await browser.setTimeout({ pageLoad: 2_000 });
    await browser.url(foreignUrl).catch(() => undefined);
    await browser.setTimeout({ pageLoad: 15_000 });
    await browser.execute((url) => {
      window.location.href = url;
    }, foreignUrl);
    await browser.pause(1000);
    expect(await browser.getUrl()).toMatch(/^quorvel:\/\/localhost\//);
    expect(await currentPath(browser)).toBe('/');
    expect(requests).toEqual([]);
  });

  it('never loads a foreign page into a frame, nor runs script in a frame the page makes', async () => {
    await browser.execute((url) => {
      const framed = document.createElement('iframe');
      framed.src = url;
      document.body.append(framed);
      const made = document.createElement('iframe');
      made.srcdoc = `<script>parent.postMessage('ran', '*');
        webkit.messageHandlers.quorvel.postMessage({ cmd: 'get_documents' }).then((r) => parent.postMessage(r, '*'));</script>`;
      (window as unknown as { frameMessages: unknown[] }).frameMessages = [];
      window.addEventListener('message', (event) =>
        (window as unknown as { frameMessages: unknown[] }).frameMessages.push(event.data),
      );
      document.body.append(made);
    }, foreignUrl);
    await browser.pause(1500);
    expect(requests).toEqual([]);
    expect(await browser.execute(() => (window as unknown as { frameMessages: unknown[] }).frameMessages)).toEqual([]);
  });

  it('opens no second window for the page', async () => {
    await browser.execute((url) => {
      window.open(url, '_blank');
    }, foreignUrl);
    await browser.pause(1000);
    expect(await browser.getWindowHandles()).toHaveLength(1);
    expect(requests).toEqual([]);
  });
});

// @vitest-environment happy-dom
// The page's channel to the shell: {ok} answers resolve with their value, and
// every {err} answer, whatever the value, rejects with one BackendError.
import { afterEach, describe, expect, it } from 'vitest';
import { BackendError } from './backendError';
import { invoke, shell } from './transport';

function answerWith(reply: unknown) {
  const sent: unknown[] = [];
  window.webkit = {
    messageHandlers: {
      quorvel: {
        postMessage: (message: unknown) => {
          sent.push(message);
          return Promise.resolve(JSON.stringify(reply));
        },
      },
    },
  };
  return sent;
}

afterEach(() => {
  delete window.webkit;
});

describe('transport', () => {
  it('resolves with the value of an ok answer and sends the call as given', async () => {
    const sent = answerWith({ ok: null });
    await expect(invoke('save_file_content', { path: 'a.md', content: '' })).resolves.toBeNull();
    expect(sent).toEqual([{ cmd: 'save_file_content', args: { path: 'a.md', content: '' } }]);
  });

  it.each([
    ['a sentence', 'Could not save a.md: Permission denied', 'Could not save a.md: Permission denied'],
    ['an error value', 'NoProjectFound', 'NoProjectFound'],
    ['a value that is not text', { code: 2 }, '{"code":2}'],
  ])('rejects an err answer carrying %s with a BackendError', async (_, value, message) => {
    answerWith({ err: value });
    for (const call of [() => invoke('create_guide', { name: 'x' }), () => shell('pick_folders')]) {
      const failure: unknown = await call().catch((error: unknown) => error);
      expect(failure).toBeInstanceOf(BackendError);
      expect((failure as BackendError).message).toBe(message);
    }
  });
});

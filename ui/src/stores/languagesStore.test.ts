// LanguagesStore asks for the languages once and keeps their extensions;
// before the answer, and after a failed request, the set is empty.
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { invoke } from '../backend/transport';
import { useLanguagesStore } from './languagesStore';

vi.mock('../backend/transport', () => ({ invoke: vi.fn(), shell: vi.fn() }));
const invokeMock = vi.mocked(invoke);

const initial = useLanguagesStore.getState();
const languages = {
  items: [
    { name: 'Python', extensions: ['py', 'pyi'] },
    { name: 'C', extensions: ['c', 'h'] },
  ],
};
const extensions = () => [...useLanguagesStore.getState().extensions];

describe('LanguagesStore', () => {
  beforeEach(() => {
    useLanguagesStore.setState(initial, true);
    invokeMock.mockReset();
    vi.spyOn(console, 'warn').mockImplementation(() => {});
  });

  it('is empty until the languages arrive, then holds every extension, asking once', async () => {
    let answer!: (value: unknown) => void;
    invokeMock.mockReturnValueOnce(new Promise((resolve) => (answer = resolve)));
    const first = useLanguagesStore.getState().load();
    const second = useLanguagesStore.getState().load();
    expect(extensions()).toEqual([]);
    answer(languages);
    await Promise.all([first, second]);
    await useLanguagesStore.getState().load();
    expect(invokeMock.mock.calls).toEqual([['get_languages']]);
    expect(extensions()).toEqual(['py', 'pyi', 'c', 'h']);
  });

  it.each([
    ['a failed request', () => invokeMock.mockRejectedValueOnce('command get_languages not found')],
    ['a malformed answer', () => invokeMock.mockResolvedValueOnce({ items: null })],
  ])('stays empty after %s and asks again on the next load', async (_, reply) => {
    reply();
    await useLanguagesStore.getState().load();
    expect(extensions()).toEqual([]);
    invokeMock.mockResolvedValueOnce(languages);
    await useLanguagesStore.getState().load();
    expect(extensions()).toEqual(['py', 'pyi', 'c', 'h']);
    expect(invokeMock).toHaveBeenCalledTimes(2);
  });
});

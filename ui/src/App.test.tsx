// @vitest-environment happy-dom
// The first pages through the whole frame, with the shell and the back end
// replaced: which page each path shows, the home screen, the guide list with
// its error and empty screens, creating a guide, and toasts.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { act, cleanup, fireEvent, render, screen, waitFor } from '@testing-library/react';
import type { Editor } from '@tiptap/core';
import { BackendError } from './backend/backendError';
import { invoke, shell } from './backend/transport';
import { App } from './App';
import { createQueryClient } from './frame/queries';
import { encodeRouteParam } from './frame/routeParams';
import { toastBus } from './frame/toastBus';
import { useProjectPathStore } from './stores/projectPathStore';

vi.mock('./backend/transport', () => ({ invoke: vi.fn(), shell: vi.fn() }));
const invokeMock = vi.mocked(invoke);
const shellMock = vi.mocked(shell);

type Handler = (args?: Record<string, unknown>) => unknown;

/** Answers commands and shell services from tables; unknown names fail. */
function answer(commands: Record<string, Handler>, services: Record<string, Handler> = {}) {
  const reply = (table: Record<string, Handler>) => async (name: string, args?: Record<string, unknown>) => {
    if (!(name in table)) throw `command ${name} not found`;
    return table[name](args);
  };
  invokeMock.mockImplementation(reply(commands) as typeof invoke);
  shellMock.mockImplementation(reply({ app_version: () => '0.2.10', ...services }) as typeof shell);
}

function showApp(path: string) {
  window.history.pushState(null, '', path);
  return render(<App queryClient={createQueryClient()} />);
}

const commandCalls = (command: string) => invokeMock.mock.calls.filter(([name]) => name === command);
const guides = [
  { name: 'intro.md', path: '/home/me/café/docs/intro.md' },
  { name: '文档.md', path: '/home/me/café/docs/文档.md' },
];

beforeEach(() => {
  invokeMock.mockReset();
  shellMock.mockReset();
  useProjectPathStore.setState({ path: undefined });
});
afterEach(cleanup);

describe('pages by path', () => {
  it.each([
    ['/', 'Reliable code walkthroughs for your team'],
    ['/Docs', 'All docs'],
    ['/docs/', 'All docs'],
    ['/%64ocs', 'All docs'],
  ])('%s shows its page', async (path, text) => {
    useProjectPathStore.setState({ path: '/home/me/café' });
    answer({ open_project: () => [] });
    showApp(path);
    expect(await screen.findByText(text)).toBeTruthy();
  });

  it.each(['/nothing-here', '/write/a/b/c'])('%s shows the empty frame', async (path) => {
    const { container } = showApp(path);
    await act(async () => {});
    const frame = container.querySelector('.rootFrame')!;
    expect(frame).toBeTruthy();
    expect(frame.childElementCount).toBe(0);
  });
});

describe('HomeScreen', () => {
  it('shows the version the shell reports', async () => {
    answer({});
    showApp('/');
    expect(screen.getByText('Quorvel')).toBeTruthy();
    expect(await screen.findByText('Version 0.2.10')).toBeTruthy();
    expect(shellMock.mock.calls.filter(([service]) => service === 'app_version')).toHaveLength(1);
  });

  it('opens the first of the chosen folders and remembers it', async () => {
    answer(
      { open_project: () => guides },
      { dialog_open: () => ['/home/me/café', '/tmp/other'], recent_projects_add: () => [] },
    );
    showApp('/');
    fireEvent.click(screen.getByText('Open a folder'));
    expect(await screen.findByText('文档.md')).toBeTruthy();
    expect(shellMock).toHaveBeenCalledWith('dialog_open', { directory: true, multiple: true });
    expect(useProjectPathStore.getState().path).toBe('/home/me/café');
    expect(commandCalls('open_project')).toEqual([['open_project', { path: '/home/me/café' }]]);
    expect(window.location.pathname).toBe('/docs');
    expect(shellMock).toHaveBeenCalledWith('recent_projects_add', { path: '/home/me/café' });
  });

  it('lists the recent projects, opens one with a click and removes one', async () => {
    let recent = [
      { path: '/home/me/café', exists: true },
      { path: '/gone/old', exists: false },
    ];
    answer(
      { open_project: () => guides },
      {
        recent_projects: () => recent,
        recent_projects_add: () => recent,
        recent_projects_remove: (args) => (recent = recent.filter(({ path }) => path !== args?.path)),
      },
    );
    const { container } = showApp('/');
    expect(await screen.findByText('Recent projects')).toBeTruthy();
    const rows = () => Array.from(container.querySelectorAll('.recentProject'));
    expect(rows().map((row) => [row.textContent, row.classList.contains('missing')])).toEqual([
      ['café/home/me/café', false],
      ['old/gone/old', true],
    ]);

    fireEvent.click(screen.getByLabelText('Remove /gone/old from the recent projects'));
    await waitFor(() => expect(rows()).toHaveLength(1));
    expect(shellMock).toHaveBeenCalledWith('recent_projects_remove', { path: '/gone/old' });

    fireEvent.click(screen.getByText('café'));
    expect(await screen.findByText('文档.md')).toBeTruthy();
    expect(useProjectPathStore.getState().path).toBe('/home/me/café');
    expect(shellMock).toHaveBeenCalledWith('recent_projects_add', { path: '/home/me/café' });
  });

  it('shows no list when there are no recent projects or the shell cannot tell', async () => {
    const tables: Record<string, Handler>[] = [{ recent_projects: () => [] }, {}];
    for (const services of tables) {
      answer({}, services);
      const { unmount } = showApp('/');
      await screen.findByText('Version 0.2.10');
      expect(screen.queryByText('Recent projects')).toBeNull();
      unmount();
    }
  });

  it('stays when the picker is cancelled', async () => {
    answer({}, { dialog_open: () => null });
    showApp('/');
    fireEvent.click(screen.getByText('Open a folder'));
    await act(async () => {});
    expect(window.location.pathname).toBe('/');
    expect(useProjectPathStore.getState().path).toBeUndefined();
  });
});

describe('GuideListPage', () => {
  beforeEach(() => useProjectPathStore.setState({ path: '/home/me/café' }));

  it('goes home when no folder was chosen, without opening a project', async () => {
    useProjectPathStore.setState({ path: undefined });
    answer({ open_project: () => Promise.reject(new BackendError('NoProjectFound')) });
    showApp('/docs');
    expect(await screen.findByText('Open a folder')).toBeTruthy();
    expect(window.location.pathname).toBe('/');
    expect(commandCalls('open_project')).toEqual([]);
  });

  it('opens a guide at a location that carries its path and name', async () => {
    answer({
      open_project: () => guides,
      get_files: () => ({ names: ['café'], depths: [0] }),
      get_file_content: () => '# 文档\n',
    });
    showApp('/docs');
    fireEvent.click(await screen.findByText('文档.md'));
    expect(window.location.pathname).toBe(
      `/write/${encodeRouteParam('/home/me/café/docs/文档.md')}/${encodeRouteParam('文档.md')}`,
    );
    // The guide page loads with its first visit.
    expect(await screen.findByText('/ 文档.md', {}, { timeout: 10_000 })).toBeTruthy();
    expect(commandCalls('get_file_content')).toEqual([['get_file_content', { path: '/home/me/café/docs/文档.md' }]]);
  });

  it('fetches the list again with "Refresh guides list"', async () => {
    const replies = [[guides[0]], guides];
    answer({ open_project: () => replies.shift() ?? guides });
    showApp('/docs');
    await screen.findByText('intro.md');
    fireEvent.click(screen.getByLabelText('Refresh guides list'));
    expect(await screen.findByText('文档.md')).toBeTruthy();
  });

  it.each([
    ['NoProjectFound', 'Opps! Could not find a Quorvel project.'],
    ['GuidesFolderNotFound', "Opps! Directory doesn't exist."],
  ])('shows the screen for %s at once, and "Go back" returns home', async (error, title) => {
    answer({ open_project: () => Promise.reject(new BackendError(error)) });
    showApp('/docs');
    expect(await screen.findByText(title)).toBeTruthy();
    expect(screen.queryByText('All docs')).toBeNull();
    expect(commandCalls('open_project')).toHaveLength(1);
    fireEvent.click(screen.getByText('Go back'));
    expect(await screen.findByText('Open a folder')).toBeTruthy();
  });

  it('shows the header and nothing below "All docs" for another error', async () => {
    answer({ open_project: () => Promise.reject(new BackendError('InternalError')) });
    showApp('/docs');
    await waitFor(() => expect(commandCalls('open_project')).toHaveLength(1));
    await act(async () => {});
    expect(screen.getByText('All docs')).toBeTruthy();
    expect(screen.queryByText('Your quorvels directory is empty')).toBeNull();
    expect(document.querySelectorAll('.docItem')).toHaveLength(0);
  });

  it('fetches the list again from the empty screen', async () => {
    const replies = [[], [guides[0]]];
    answer({ open_project: () => replies.shift() });
    showApp('/docs');
    fireEvent.click(await screen.findByText("I've created an empty file"));
    expect(await screen.findByText('intro.md')).toBeTruthy();
    expect(screen.queryByText('Your quorvels directory is empty')).toBeNull();
  });

  it('creates a guide with the name as typed, then lists it', async () => {
    const listed = [guides[0]];
    answer({
      open_project: () => [...listed],
      create_guide: (args) => {
        listed.push({ name: `${args!.name}.md`, path: `/home/me/café/docs/${args!.name}.md` });
        return null;
      },
    });
    showApp('/docs');
    await screen.findByText('intro.md');
    fireEvent.click(screen.getByText('Create doc'));
    expect(await screen.findByText('Enter the name for your guide')).toBeTruthy();
    fireEvent.change(screen.getByRole('textbox'), { target: { value: ' setup ' } });
    fireEvent.click(screen.getByText('Create'));
    expect(await screen.findByText(' setup .md', { normalizer: (text) => text })).toBeTruthy();
    expect(commandCalls('create_guide')).toEqual([['create_guide', { name: ' setup ' }]]);
    expect(screen.queryByText('Enter the name for your guide')).toBeNull();
  });

  it('creates with Enter, and keeps the dialog open with the reason when the guide cannot be created', async () => {
    const failures = [new BackendError('A guide named intro.md already exists')];
    answer({
      open_project: () => [guides[0]],
      create_guide: () => {
        const failure = failures.shift();
        return failure ? Promise.reject(failure) : null;
      },
    });
    showApp('/docs');
    await screen.findByText('intro.md');
    fireEvent.click(screen.getByText('Create doc'));
    const field = await screen.findByRole('textbox');
    fireEvent.change(field, { target: { value: 'intro' } });
    fireEvent.submit(field.closest('form')!);
    expect((await screen.findByRole('alert')).textContent).toBe('A guide named intro.md already exists');
    expect(screen.getByText('Enter the name for your guide')).toBeTruthy();
    expect((screen.getByRole('textbox') as HTMLInputElement).value).toBe('intro');
    fireEvent.submit(field.closest('form')!);
    await waitFor(() => expect(screen.queryByText('Enter the name for your guide')).toBeNull());
    expect(commandCalls('create_guide')).toHaveLength(2);
  });
});

describe('guide page and toasts', () => {
  it('says so when the parameters do not decode', async () => {
    answer({});
    showApp('/write/QR/QQ');
    expect(await screen.findByText(/This guide link is damaged/)).toBeTruthy();
  });

  it('shows a toast only while a guide is open, 100 ms after the message', async () => {
    answer({});
    showApp('/');
    toastBus.show('lost message');
    await act(async () => {
      window.history.pushState(null, '', `/write/${encodeRouteParam('/p/a.md')}/${encodeRouteParam('a.md')}`);
    });
    await screen.findByText('/ a.md', {}, { timeout: 10_000 });
    await act(() => new Promise((settle) => setTimeout(settle, 150)));
    expect(screen.queryByText('lost message')).toBeNull();

    act(() => toastBus.show('Saved'));
    await act(() => new Promise((settle) => setTimeout(settle, 150)));
    expect(screen.getByText('Saved')).toBeTruthy();
    expect(screen.getByText('Ok')).toBeTruthy();
  });
});

describe('guide page saving', () => {
  it('says "Saved" only when the text was written, and names the reason otherwise', async () => {
    const failures = [new BackendError('Could not save a.md: Permission denied')];
    const saves: unknown[] = [];
    answer({
      get_files: () => ({ names: ['p'], depths: [0] }),
      get_file_content: () => '# A\n',
      save_file_content: (args) => {
        saves.push(args);
        const failure = failures.shift();
        return failure ? Promise.reject(failure) : null;
      },
    });
    showApp(`/write/${encodeRouteParam('/p/docs/a.md')}/${encodeRouteParam('a.md')}`);
    const save = await screen.findByText('Save', {}, { timeout: 10_000 });
    await waitFor(() => expect(document.querySelector('.guide-editor')).toBeTruthy());
    fireEvent.click(save);
    await act(() => new Promise((settle) => setTimeout(settle, 150)));
    expect(screen.getByText('Could not save a.md: Permission denied')).toBeTruthy();
    expect(screen.queryByText('Saved')).toBeNull();

    fireEvent.keyDown(window, { key: 'S', ctrlKey: true });
    await act(() => new Promise((settle) => setTimeout(settle, 150)));
    expect(screen.getByText('Saved')).toBeTruthy();
    // With no edit, each save writes the loaded text unchanged.
    expect(saves).toEqual([
      { path: '/p/docs/a.md', content: '# A\n' },
      { path: '/p/docs/a.md', content: '# A\n' },
    ]);
  });
});

describe('guide page and the file on disk', () => {
  const guidePage = `/write/${encodeRouteParam('/p/docs/a.md')}/${encodeRouteParam('a.md')}`;
  const slow = { timeout: 5_000 };

  /** A guide file the test changes; the watcher's stamp follows its text. */
  function diskGuide(text: string | null, services: Record<string, Handler> = {}) {
    const disk = { text, stamp: 1 };
    const saves: string[] = [];
    answer(
      {
        get_files: () => ({ names: ['p'], depths: [0] }),
        get_file_content: () => disk.text,
        watch_changes: () => ({
          generation: 1,
          tree: false,
          guide: disk.text === null ? null : `s${disk.stamp}`,
          file: null,
        }),
        save_file_content: (args) => {
          saves.push(String(args?.content));
          disk.text = String(args?.content);
          disk.stamp++;
          return null;
        },
      },
      services,
    );
    const change = (next: string | null) => {
      disk.text = next;
      disk.stamp++;
    };
    return { disk, saves, change };
  }

  async function openGuide() {
    showApp(guidePage);
    await waitFor(() => expect(document.querySelector('.ProseMirror')).toBeTruthy(), slow);
  }
  const editorText = () => document.querySelector('.ProseMirror')?.textContent ?? '';
  const typeInGuide = (text: string) =>
    act(() => {
      const editor = (document.querySelector('.ProseMirror') as unknown as { editor: Editor }).editor;
      editor.commands.insertContent(text);
    });
  const settle = (ms: number) => act(() => new Promise((resolve) => setTimeout(resolve, ms)));

  it('reloads a guide without local edits that changed on disk, and says so', async () => {
    const { change, saves } = diskGuide('# One\n');
    await openGuide();
    expect(editorText()).toContain('One');
    change('# Two\n');
    await waitFor(() => expect(editorText()).toContain('Two'), slow);
    expect(await screen.findByText('a.md changed on disk and was reloaded', {}, slow)).toBeTruthy();
    expect(saves).toEqual([]);
  });

  it('asks before a save over a guide changed on both sides: "Keep mine" writes, "Load from disk" takes the file', async () => {
    const { change, saves } = diskGuide('# One\n');
    await openGuide();
    await typeInGuide('mine ');
    change('# Theirs\n');
    await screen.findByText('a.md changed on disk. Saving will ask which version to keep', {}, slow);
    expect(editorText()).toContain('mine');

    fireEvent.click(screen.getByText('Save'));
    fireEvent.click(await screen.findByText('Keep mine'));
    await screen.findByText('Saved', {}, slow);
    expect(saves).toHaveLength(1);
    expect(saves[0]).toContain('mine');

    await typeInGuide('again ');
    change('# Theirs again\n');
    await screen.findByText('a.md changed on disk. Saving will ask which version to keep', {}, slow);
    fireEvent.click(screen.getByText('Save'));
    fireEvent.click(await screen.findByText('Load from disk'));
    await waitFor(() => expect(editorText()).toBe('Theirs again'), slow);
    expect(saves).toHaveLength(1);
  });

  it('keeps the text of a guide deleted on disk, and writes it again only when the user agrees', async () => {
    const answers = [false, true];
    const { change, saves } = diskGuide('# Kept\n', { dialog_confirm: () => answers.shift() });
    await openGuide();
    change(null);
    await screen.findByText('a.md was deleted on disk. Its text is kept here; saving will ask first', {}, slow);
    expect(editorText()).toBe('Kept');
    fireEvent.click(screen.getByText('Save'));
    await settle(200);
    expect(saves).toEqual([]);
    fireEvent.click(screen.getByText('Save'));
    await waitFor(() => expect(saves).toEqual(['# Kept\n']), slow);
  });

  it('offers a newer recovery copy; Restore puts its text in the editor and a save writes it and drops the copy', async () => {
    const removed: unknown[] = [];
    const { saves } = diskGuide('# Disk\n', {
      recovery_load: () => ({ text: '# Restored\n', saved_ms: 2_000, file_ms: 1_000 }),
      recovery_save: () => null,
      recovery_remove: (args) => removed.push(args?.guide),
    });
    await openGuide();
    fireEvent.click(await screen.findByText('Restore', {}, slow));
    await waitFor(() => expect(editorText()).toBe('Restored'), slow);
    fireEvent.click(screen.getByText('Save'));
    await screen.findByText('Saved', {}, slow);
    expect(saves).toEqual(['# Restored\n']);
    await waitFor(() => expect(removed).toContain('/p/docs/a.md'), slow);
  }, 15_000);

  it('takes a key press made just before Restore into account before the restored text replaces it', async () => {
    const { saves } = diskGuide('# Disk\n', {
      recovery_load: () => ({ text: '# Restored\n', saved_ms: 2_000, file_ms: 1_000 }),
      recovery_save: () => null,
      recovery_remove: () => null,
    });
    await openGuide();
    const restore = await screen.findByText('Restore', {}, slow);
    await typeInGuide('typed ');
    fireEvent.click(restore);
    await waitFor(() => expect(editorText()).toBe('Restored'), slow);
    fireEvent.click(screen.getByText('Save'));
    await screen.findByText('Saved', {}, slow);
    expect(saves).toEqual(['# Restored\n']);
  }, 15_000);

  it('asks before the window closes right after a key press, before the editor has written its markdown', async () => {
    diskGuide('# Disk\n', { recovery_load: () => null, recovery_save: () => null });
    await openGuide();
    const closing = () => {
      const event = new Event('beforeunload', { cancelable: true });
      window.dispatchEvent(event);
      return event.defaultPrevented;
    };
    expect(closing()).toBe(false);
    await typeInGuide('typed ');
    expect(closing()).toBe(true);
  });

  it('keeps a recovery copy of unsaved text within a second, and Discard on a later open drops it', async () => {
    const kept: string[] = [];
    const removed: unknown[] = [];
    diskGuide('# Disk\n', { recovery_save: (args) => kept.push(String(args?.text)), recovery_load: () => null });
    await openGuide();
    await typeInGuide('typed ');
    await waitFor(() => expect(kept.at(-1)).toContain('typed'), { timeout: 1_000 });
    cleanup();

    diskGuide('# Disk\n', {
      recovery_load: () => ({ text: kept.at(-1), saved_ms: Date.now(), file_ms: 1_000 }),
      recovery_remove: (args) => removed.push(args?.guide),
    });
    await openGuide();
    fireEvent.click(await screen.findByText('Discard', {}, slow));
    await waitFor(() => expect(removed).toEqual(['/p/docs/a.md']), slow);
    expect(editorText()).toBe('Disk');
  }, 15_000);

  it('says nothing of a recovery copy older than the file', async () => {
    diskGuide('# Disk\n', { recovery_load: () => ({ text: '# Old\n', saved_ms: 1_000, file_ms: 2_000 }) });
    await openGuide();
    await settle(300);
    expect(screen.queryByText(/Restore unsaved changes/)).toBeNull();
    expect(editorText()).toBe('Disk');
  });
});

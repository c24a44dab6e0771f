// The open guide's text and its file: loading, saving, changes on disk and
// crash recovery. The page knows the file's text as it last loaded or saved
// it (the base); a save first reads the file again and never replaces a file
// that changed since without asking. A change noticed on disk reloads a guide
// without local edits and is reported otherwise. Unsaved text is copied to a
// recovery file (in the user's data folder, through the shell) at most
// RECOVERY_DELAY_MS after a change; opening a guide with a newer copy offers it.
import { useCallback, useEffect, useMemo, useRef, useState, type MutableRefObject } from 'react';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { BackendError } from '../../backend/backendError';
import { backendClient } from '../../backend/client';
import {
  confirmDialog,
  loadRecovery,
  removeRecovery,
  saveRecovery,
  type RecoveryCopy,
} from '../../backend/shellServices';
import { guideContentQuery, queryKeys } from '../../frame/queries';
import { toastBus } from '../../frame/toastBus';
import { beforeSave, offersRecovery, onDiskChange, type DiskText } from './diskSync';
import { createSaveQueue } from './saveQueue';

export const RECOVERY_DELAY_MS = 700;

export type ConflictChoice = 'keep' | 'load' | 'cancel';

/** The guide's file as read now; "failed" when the back end could not be asked. */
type DiskRead = { kind: 'text'; text: string } | { kind: 'missing' } | { kind: 'unreadable' } | { kind: 'failed' };

/** What a read of the file that answered `text` means. */
async function diskRead(path: string, text: string | null): Promise<DiskRead> {
  if (text !== null) return { kind: 'text', text };
  // Null is both "not there" and "cannot be read": the file's stamp tells them apart.
  try {
    const { guide } = await backendClient.watchChanges(0, path, '');
    return guide === null ? { kind: 'missing' } : { kind: 'unreadable' };
  } catch {
    return { kind: 'missing' };
  }
}

async function readDisk(path: string): Promise<DiskRead> {
  let text: string | null;
  try {
    text = await backendClient.getFileContent(path);
  } catch {
    return { kind: 'failed' };
  }
  return diskRead(path, text);
}

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

type SaveResult = 'saved' | 'loaded' | 'cancelled' | { failure: string };

export interface GuideFile {
  status: 'loading' | 'ready' | 'unreadable';
  /** The editor is created from `text`; a new `key` means a new editor (the text was replaced). */
  seed: { text: string; key: number };
  /** The editor's text now. */
  text: () => string;
  dirty: boolean;
  isDirty: () => boolean;
  isSaving: boolean;
  /** The editor's document changed; its markdown comes later, through `onContentChange`. */
  onEdit: () => void;
  onContentChange: (markdown: string) => void;
  save: () => void;
  /** Reads the file again and acts on what changed there. */
  checkDisk: () => void;
  /** After the user chose to leave without saving: the recovery copy goes too. */
  discardChanges: () => void;
  /** A recovery copy newer than the file, until the user answers. */
  recoveryOffer: RecoveryCopy | null;
  answerRecovery: (restore: boolean) => void;
  /** The question "changed on disk" is open. */
  conflictOpen: boolean;
  answerConflict: (choice: ConflictChoice) => void;
}

export function useGuideFile(
  guidePath: string,
  guideName: string,
  reportNow: MutableRefObject<(() => void) | null>,
): GuideFile {
  const [status, setStatus] = useState<GuideFile['status']>('loading');
  const [seed, setSeed] = useState({ text: '', key: 0 });
  const [dirty, setDirty] = useState(false);
  const [isSaving, setIsSaving] = useState(false);
  const [recoveryOffer, setRecoveryOffer] = useState<RecoveryCopy | null>(null);
  const [conflictOpen, setConflictOpen] = useState(false);
  const queryClient = useQueryClient();

  const base = useRef<DiskText>(null);
  const editor = useRef('');
  const conflictAnswer = useRef<((choice: ConflictChoice) => void) | null>(null);
  // The disk text a conflict was last reported for, so a toast is shown once per change.
  const reportedConflict = useRef<string | null>(null);

  // Whether the editor has changed since it last reported its markdown: such a change counts as unsaved.
  const unreported = useRef(false);
  const isDirty = useCallback(
    () => unreported.current || (base.current === null ? editor.current !== '' : editor.current !== base.current),
    [],
  );
  const updateDirty = useCallback(() => setDirty(isDirty()), [isDirty]);

  /**
   * Takes the editor's change not reported yet. Before its text is replaced
   * too: the editor being replaced would report it when it goes, over the new
   * text.
   */
  const takeReport = useCallback(() => reportNow.current?.(), [reportNow]);

  // Recovery copies: written one after another so the newest text is the last written.
  const recovery = useRef({
    timer: null as number | null,
    held: true,
    kept: false,
    tail: Promise.resolve(),
    failed: false,
  });
  const flushRecovery = useCallback(() => {
    const state = recovery.current;
    state.timer = null;
    if (state.held) return;
    const keep = isDirty();
    if (!keep && !state.kept) return;
    const text = editor.current;
    state.kept = keep;
    state.tail = state.tail.then(async () => {
      try {
        await (keep ? saveRecovery(guidePath, text) : removeRecovery(guidePath));
        state.failed = false;
      } catch (error) {
        if (!state.failed) toastBus.show(messageOf(error));
        state.failed = true;
      }
    });
  }, [guidePath, isDirty]);
  const scheduleRecovery = useCallback(() => {
    if (recovery.current.timer === null) recovery.current.timer = window.setTimeout(flushRecovery, RECOVERY_DELAY_MS);
  }, [flushRecovery]);
  useEffect(
    () => () => {
      const timer = recovery.current.timer;
      if (timer !== null) window.clearTimeout(timer);
    },
    [],
  );

  /** Replaces the editor's text with the file's. */
  const loadText = useCallback(
    (text: DiskText) => {
      takeReport();
      base.current = text;
      editor.current = text ?? '';
      reportedConflict.current = null;
      setSeed((previous) => ({ text: text ?? '', key: previous.key + 1 }));
      updateDirty();
      scheduleRecovery();
    },
    [scheduleRecovery, takeReport, updateDirty],
  );

  // The first answer of the guide's query (with its retries) opens the guide;
  // later changes of the file are read by checkDisk, never taken from the cache.
  const loaded = useQuery({ ...guideContentQuery(guidePath), refetchOnWindowFocus: false });
  const opened = useRef(false);
  const loadedText = loaded.data;
  const loadFailed = loaded.isError;
  const unmounted = useRef(false);
  useEffect(
    () => () => {
      unmounted.current = true;
    },
    [],
  );
  useEffect(() => {
    if (opened.current || (loadedText === undefined && !loadFailed)) return;
    opened.current = true;
    void (async () => {
      const [disk, copy] = await Promise.all([
        loadFailed ? ({ kind: 'failed' } as const) : diskRead(guidePath, loadedText ?? null),
        loadRecovery(guidePath).catch(() => null),
      ]);
      if (unmounted.current) return;
      if (disk.kind === 'unreadable' || disk.kind === 'failed') {
        setStatus('unreadable');
        return;
      }
      const text = disk.kind === 'text' ? disk.text : null;
      loadText(text);
      setStatus('ready');
      // Any copy found goes with the next save, or with the answer to its offer.
      recovery.current.kept = copy !== null;
      if (copy !== null && offersRecovery(copy, text)) {
        setRecoveryOffer(copy);
      } else {
        recovery.current.held = false;
        // A copy that says what the file says is of no more use.
        if (copy !== null && copy.text === text) flushRecovery();
      }
    })();
  }, [flushRecovery, guidePath, loadText, loadedText, loadFailed]);

  const answerRecovery = useCallback(
    (restore: boolean) => {
      const offer = recoveryOffer;
      setRecoveryOffer(null);
      recovery.current.held = false;
      if (offer === null) return;
      if (restore) {
        takeReport();
        editor.current = offer.text;
        setSeed((previous) => ({ text: offer.text, key: previous.key + 1 }));
        updateDirty();
        scheduleRecovery();
      } else {
        // The old copy goes; whatever was typed meanwhile is the text to keep now.
        flushRecovery();
      }
    },
    [flushRecovery, recoveryOffer, scheduleRecovery, takeReport, updateDirty],
  );

  const onEdit = useCallback(() => {
    unreported.current = true;
    setDirty(true);
  }, []);

  const onContentChange = useCallback(
    (markdown: string) => {
      unreported.current = false;
      editor.current = markdown;
      updateDirty();
      scheduleRecovery();
    },
    [scheduleRecovery, updateDirty],
  );

  const askConflict = useCallback(
    () =>
      new Promise<ConflictChoice>((resolve) => {
        conflictAnswer.current = resolve;
        setConflictOpen(true);
      }),
    [],
  );
  const answerConflict = useCallback((choice: ConflictChoice) => {
    setConflictOpen(false);
    const resolve = conflictAnswer.current;
    conflictAnswer.current = null;
    resolve?.(choice);
  }, []);

  const saveQueue = useMemo(
    () =>
      createSaveQueue<SaveResult>(async (text) => {
        const disk = await readDisk(guidePath);
        if (disk.kind === 'failed') return { failure: `Could not save ${guideName}: its file could not be checked` };
        const decision =
          disk.kind === 'unreadable'
            ? 'ask-conflict'
            : beforeSave({ base: base.current, editor: text, disk: disk.kind === 'text' ? disk.text : null });
        if (decision === 'unchanged') {
          base.current = text;
          return 'saved';
        }
        if (decision === 'ask-recreate') {
          const recreate = await confirmDialog(`${guideName} is no longer on disk. Save it again?`, {
            title: 'Guide deleted',
            okLabel: 'Save',
            cancelLabel: 'Cancel',
          }).catch(() => false);
          if (!recreate) return 'cancelled';
        }
        if (decision === 'ask-conflict') {
          const choice = await askConflict();
          if (choice === 'cancel') return 'cancelled';
          if (choice === 'load') {
            if (disk.kind !== 'text') return { failure: `Could not load ${guideName}: its file cannot be read` };
            loadText(disk.text);
            return 'loaded';
          }
        }
        try {
          await backendClient.saveFileContent(guidePath, text);
        } catch (error) {
          // The back end's failure is already the sentence; any other names the guide here.
          if (error instanceof BackendError) return { failure: error.message };
          return { failure: `Could not save ${guideName}: ${messageOf(error)}` };
        }
        base.current = text;
        reportedConflict.current = null;
        void queryClient.invalidateQueries({ queryKey: queryKeys.guideContent(guidePath).slice(0, 1) });
        return 'saved';
      }, setIsSaving),
    [askConflict, guideName, guidePath, loadText, queryClient],
  );

  const recheckAfterSave = useRef(false);
  const checking = useRef(false);
  const checkDisk = useCallback(() => {
    if (status !== 'ready') return;
    if (saveQueue.busy() || checking.current) {
      recheckAfterSave.current = true;
      return;
    }
    checking.current = true;
    void readDisk(guidePath)
      .then((disk) => {
        // What was typed while the file was read counts too.
        takeReport();
        // A save started meanwhile: its own reading decides.
        if (saveQueue.busy()) {
          recheckAfterSave.current = true;
          return;
        }
        if (disk.kind === 'failed' || disk.kind === 'unreadable') return;
        const text = disk.kind === 'text' ? disk.text : null;
        switch (onDiskChange({ base: base.current, editor: editor.current, disk: text })) {
          case 'none':
            return;
          case 'adopt':
            base.current = text;
            updateDirty();
            return;
          case 'reload':
            loadText(text);
            toastBus.show(`${guideName} changed on disk and was reloaded`);
            return;
          case 'conflict':
            if (reportedConflict.current !== text) {
              reportedConflict.current = text;
              toastBus.show(`${guideName} changed on disk. Saving will ask which version to keep`);
            }
            return;
          case 'deleted':
            base.current = null;
            updateDirty();
            scheduleRecovery();
            toastBus.show(`${guideName} was deleted on disk. Its text is kept here; saving will ask first`);
            return;
        }
      })
      .finally(() => {
        checking.current = false;
      });
  }, [guideName, guidePath, loadText, saveQueue, scheduleRecovery, status, takeReport, updateDirty]);

  const save = useCallback(() => {
    takeReport();
    void saveQueue.save(editor.current).then((result) => {
      updateDirty();
      scheduleRecovery();
      if (result === 'saved') toastBus.show('Saved');
      else if (result === 'loaded') toastBus.show(`${guideName} was loaded from disk`);
      else if (result !== 'cancelled') toastBus.show(result.failure);
      if (!saveQueue.busy() && recheckAfterSave.current) {
        recheckAfterSave.current = false;
        checkDisk();
      }
    });
  }, [checkDisk, guideName, saveQueue, scheduleRecovery, takeReport, updateDirty]);

  const discardChanges = useCallback(() => {
    const state = recovery.current;
    if (state.timer !== null) window.clearTimeout(state.timer);
    state.timer = null;
    state.held = true;
    state.tail = state.tail.then(() => removeRecovery(guidePath).catch(() => {}));
  }, [guidePath]);

  return {
    status,
    seed,
    text: () => editor.current,
    dirty,
    isDirty,
    isSaving,
    onEdit,
    onContentChange,
    save,
    checkDisk,
    discardChanges,
    recoveryOffer,
    answerRecovery,
    conflictOpen,
    answerConflict,
  };
}

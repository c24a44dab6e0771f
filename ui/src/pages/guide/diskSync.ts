// What the guide page does when the guide's file on disk may have changed:
// pure decisions over three texts — the file as the page last loaded or
// saved it (`base`), the editor's text, and the file now. A file that is
// gone is null. Nothing here reads or writes; the page acts on the answers.

/** The file's text now: a string, or null when the file is not there. */
export type DiskText = string | null;

export interface GuideTexts {
  /** The file's text as last loaded or saved; null when the page knows it is gone. */
  base: DiskText;
  /** The editor's text. */
  editor: string;
  /** The file's text now. */
  disk: DiskText;
}

/**
 * After a change on disk was noticed:
 * - "none": the file is as the page knows it;
 * - "adopt": the file now holds exactly the editor's text (saved elsewhere, or
 *   our own save); the page takes it as its base and says nothing;
 * - "reload": no local edits, so the editor takes the file's text;
 * - "conflict": both sides changed; the page asks before its next save;
 * - "deleted": the file is gone; the editor keeps its text.
 */
export type DiskChange = 'none' | 'adopt' | 'reload' | 'conflict' | 'deleted';

export function onDiskChange({ base, editor, disk }: GuideTexts): DiskChange {
  if (disk === base) return 'none';
  if (disk === null) return 'deleted';
  if (disk === editor) return 'adopt';
  // A file that was gone and is back counts as changed on disk.
  if (base !== null && editor === base) return 'reload';
  return 'conflict';
}

/**
 * Before a save:
 * - "write": the file is as the page last saw it, so the editor's text may replace it;
 * - "unchanged": the file already holds the editor's text; nothing to write;
 * - "ask-recreate": the file is gone; write it again only if the user says so;
 * - "ask-conflict": the file changed since the page saw it; overwrite only if the user says so.
 */
export type SaveDecision = 'write' | 'unchanged' | 'ask-recreate' | 'ask-conflict';

export function beforeSave({ base, editor, disk }: GuideTexts): SaveDecision {
  if (disk === null) return 'ask-recreate';
  if (disk === base) return 'write';
  if (disk === editor) return 'unchanged';
  return 'ask-conflict';
}

/** A copy of unsaved text kept for crash recovery. */
export interface RecoveryCandidate {
  text: string;
  /** When the copy was written, ms since the epoch. */
  savedMs: number;
  /** When the guide's file was last modified, ms since the epoch; null when it is gone. */
  fileMs: number | null;
}

/**
 * Whether to offer restoring `copy` over the file's text `disk`: only a copy
 * written after the file last changed, and only when it differs from it.
 */
export function offersRecovery(copy: RecoveryCandidate, disk: DiskText): boolean {
  if (copy.text === disk) return false;
  return copy.fileMs === null || disk === null || copy.savedMs > copy.fileMs;
}

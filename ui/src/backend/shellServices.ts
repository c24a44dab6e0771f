// Typed access to the shell services the pages use: the folder pickers, the
// confirmation dialog, the application's version, opening links with the
// system's default handler, the build's feedback addresses, the folder given
// on the command line and the list of recent projects.
import { shell } from './transport';

/** Asks for folders; resolves with the chosen paths, or null when cancelled. */
export async function pickFolders(): Promise<string[] | null> {
  const picked = await shell<string | string[] | null>('dialog_open', { directory: true, multiple: true });
  if (picked === null) return null;
  return typeof picked === 'string' ? [picked] : picked;
}

/** Asks for one folder; resolves with its path, or null when cancelled. */
export async function pickFolder(): Promise<string | null> {
  const picked = await shell<string | string[] | null>('dialog_open', { directory: true, multiple: false });
  return Array.isArray(picked) ? (picked[0] ?? null) : picked;
}

/** The application's version text. */
export function getAppVersion(): Promise<string> {
  return shell<string>('app_version');
}

export interface ConfirmOptions {
  title?: string;
  okLabel?: string;
  cancelLabel?: string;
}

/** Asks the user to confirm `message`; resolves true for the confirming button. */
export async function confirmDialog(message: string, options: ConfirmOptions = {}): Promise<boolean> {
  return (await shell<boolean | null>('dialog_confirm', { message, ...options })) === true;
}

/**
 * Hands `url` to the system's default handler (the web browser for web
 * pages). Rejects when the shell refuses the address or cannot open it.
 */
export async function openLink(url: string): Promise<void> {
  await shell<null>('open_link', { url });
}

/** The feedback dialog's addresses as the build sets them; each empty when unset. */
export interface FeedbackSettings {
  formUrl: string;
  communityUrl: string;
}

export async function getFeedbackSettings(): Promise<FeedbackSettings> {
  const settings = await shell<{ form_url: string; community_url: string }>('feedback_settings');
  return { formUrl: settings.form_url, communityUrl: settings.community_url };
}

/** The folder given on the command line; the shell hands it over once, then answers null. */
export function takeStartupFolder(): Promise<string | null> {
  return shell<string | null>('startup_folder').catch(() => null);
}

/** A folder opened before, and whether it is still there. */
export interface RecentProject {
  path: string;
  exists: boolean;
}

/** The recent projects, newest first. */
export function getRecentProjects(): Promise<RecentProject[]> {
  return shell<RecentProject[]>('recent_projects');
}

/** Puts `path` in front of the recent projects; resolves with the new list. */
export function addRecentProject(path: string): Promise<RecentProject[]> {
  return shell<RecentProject[]>('recent_projects_add', { path });
}

/** Drops `path` from the recent projects; resolves with the new list. */
export function removeRecentProject(path: string): Promise<RecentProject[]> {
  return shell<RecentProject[]>('recent_projects_remove', { path });
}

/** Unsaved text of a guide, kept in the user's data folder in case the app ends without saving. */
export interface RecoveryCopy {
  text: string;
  /** When the copy was written, ms since the epoch. */
  savedMs: number;
  /** When the guide's file last changed, ms since the epoch; null when it is missing. */
  fileMs: number | null;
}

/** Keeps `text` as the recovery copy of `guide`; rejects with the reason when it cannot be written. */
export async function saveRecovery(guide: string, text: string): Promise<void> {
  await shell<null>('recovery_save', { guide, text });
}

/** The recovery copy of `guide`, or null when there is none. */
export async function loadRecovery(guide: string): Promise<RecoveryCopy | null> {
  const copy = await shell<{ text: string; saved_ms: number; file_ms: number | null } | null>('recovery_load', {
    guide,
  });
  return copy === null ? null : { text: copy.text, savedMs: copy.saved_ms, fileMs: copy.file_ms };
}

/** Removes the recovery copy of `guide`, if there is one. */
export async function removeRecovery(guide: string): Promise<void> {
  await shell<null>('recovery_remove', { guide });
}

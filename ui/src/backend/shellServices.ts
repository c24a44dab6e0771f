// Typed access to the shell services the pages use: the folder picker, the
// confirmation dialog, the application's version, opening links with the
// system's default handler and the build's feedback addresses.
import { shell } from './transport';

/** Asks for folders; resolves with the chosen paths, or null when cancelled. */
export async function pickFolders(): Promise<string[] | null> {
  const picked = await shell<string | string[] | null>('dialog_open', { directory: true, multiple: true });
  if (picked === null) return null;
  return typeof picked === 'string' ? [picked] : picked;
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

// Leaving a guide with unsaved changes: an in-app way out asks first through
// the shell's confirmation dialog; closing or reloading the window asks
// through the page's unload prompt, which the shell shows as its own dialog.
import { useEffect } from 'react';
import { confirmDialog } from '../../backend/shellServices';

export function discardQuestion(guideName: string): string {
  return `Discard unsaved changes to ${guideName}?`;
}

/** Resolves true when there is nothing unsaved or the user chose to discard it. */
export async function confirmLeave(dirty: boolean, guideName: string): Promise<boolean> {
  if (!dirty) return true;
  try {
    return await confirmDialog(discardQuestion(guideName), {
      title: 'Unsaved changes',
      okLabel: 'Discard',
      cancelLabel: 'Cancel',
    });
  } catch {
    // Without an answer nothing is discarded.
    return false;
  }
}

/** While `dirty`, the window asks before it closes or reloads. */
export function useUnloadPrompt(dirty: boolean): void {
  useEffect(() => {
    if (!dirty) return;
    const ask = (event: BeforeUnloadEvent) => {
      event.preventDefault();
      event.returnValue = '';
    };
    window.addEventListener('beforeunload', ask);
    return () => window.removeEventListener('beforeunload', ask);
  }, [dirty]);
}

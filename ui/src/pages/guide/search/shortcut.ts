// The quick file search's keyboard shortcut: Ctrl+K, or K with the Command
// (Meta/Super) key, and the hint the page's search field shows for it.

/** True on macOS, where the Command key is the usual modifier. */
function isMac(platform: string): boolean {
  return /mac/i.test(platform);
}

/** Whether a key event is the palette's shortcut: "k" with Ctrl or Meta held. */
export function isPaletteShortcut(event: Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'metaKey'>): boolean {
  return (event.ctrlKey || event.metaKey) && event.key.toLowerCase() === 'k';
}

/** The shortcut as the search field's hint shows it: "⌘ + k" on macOS, "Ctrl + k" elsewhere. */
export function paletteShortcutHint(platform: string = navigator.platform): string {
  return isMac(platform) ? '⌘ + k' : 'Ctrl + k';
}

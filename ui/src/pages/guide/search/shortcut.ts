// The quick file search's keyboard shortcut: Ctrl+K, or K with the Command
// (Meta/Super) key, and which modifier the page's search field names.

/** Whether a key event is the palette's shortcut: "k" with Ctrl or Meta held. */
export function isPaletteShortcut(event: Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'metaKey'>): boolean {
  return (event.ctrlKey || event.metaKey) && event.key.toLowerCase() === 'k';
}

/** Whether the hint names the Command key (macOS) rather than Ctrl (Linux and the rest). */
export function hintShowsCommandKey(platform: string = navigator.platform): boolean {
  return /mac/i.test(platform);
}

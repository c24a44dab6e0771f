// The quick file search's keyboard shortcut: Ctrl+K, or K with the Command
// (Meta/Super) key, and which modifier the page's search field names; and how
// the page listens for its shortcuts wherever the focus is.

/** Whether a key event is the palette's shortcut: "k" with Ctrl or Meta held. */
export function isPaletteShortcut(event: Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'metaKey'>): boolean {
  return (event.ctrlKey || event.metaKey) && event.key.toLowerCase() === 'k';
}

/** Whether the hint names the Command key (macOS) rather than Ctrl (Linux and the rest). */
export function hintShowsCommandKey(platform: string = navigator.platform): boolean {
  return /mac/i.test(platform);
}

/**
 * Calls `run` on each key press that `matches`, wherever the focus is: the
 * window sees the key before any element (the code view binds Ctrl+K as the
 * start of two-key commands, text fields would type the letter), and the key
 * goes no further. Returns the function that stops listening.
 */
export function listenForPageShortcut(
  matches: (event: KeyboardEvent) => boolean,
  run: (event: KeyboardEvent) => void,
): () => void {
  const onKeyDown = (event: KeyboardEvent) => {
    if (!matches(event)) return;
    event.preventDefault();
    event.stopPropagation();
    run(event);
  };
  window.addEventListener('keydown', onKeyDown, { capture: true });
  return () => window.removeEventListener('keydown', onKeyDown, { capture: true });
}

// Which files can be linked from: the extension of a path (the text after its
// last ".", or the whole path without one) compared exactly with the
// extensions of the back end's languages (stores/languagesStore); and the
// identifier rules of new links.
/** The identifier rules new links are made with; links already written keep their own version. */
export const NEW_LINK_VERSION = '0.5';

export function pathExtension(path: string): string {
  return path.slice(path.lastIndexOf('.') + 1);
}

/** Whether the file at `path` has symbols, by the `extensions` (without the dot) that have them. */
export function isLinkable(path: string | null, extensions: ReadonlySet<string>): boolean {
  return path !== null && extensions.has(pathExtension(path));
}

/** The link-mode button's tooltip. */
export function linkModeTooltip(linkMode: boolean, linkable: boolean): string {
  if (linkMode) return 'Cancel code location insertion';
  return linkable ? 'Insert code location' : 'This file type is not supported by Quorvel yet';
}

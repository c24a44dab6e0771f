// Which files can be linked from: the extension of a path (the text after its
// last ".", or the whole path without one) compared exactly with the
// extensions the back end parses; and the identifier rules of new links.
/** The identifier rules new links are made with; links already written keep their own version. */
export const NEW_LINK_VERSION = '0.3';

export const LINKABLE_EXTENSIONS: readonly string[] = ['js', 'ts', 'jsx', 'tsx', 'css', 'rs'];

export function pathExtension(path: string): string {
  return path.slice(path.lastIndexOf('.') + 1);
}

export function isLinkable(path: string | null): boolean {
  return path !== null && LINKABLE_EXTENSIONS.includes(pathExtension(path));
}

/** The link-mode button's tooltip. */
export function linkModeTooltip(linkMode: boolean, linkable: boolean): string {
  if (linkMode) return 'Cancel code location insertion';
  return linkable ? 'Insert code location' : 'This file type is not supported by Quorvel yet';
}

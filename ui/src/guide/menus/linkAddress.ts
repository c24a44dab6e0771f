// What a web link typed in the link editor may be: an address that a saved
// guide would read back as something else is refused, with the reason.
import { SYMBOL_TARGET_PREFIX } from '../../guide-format/document';

export const SYMBOL_PREFIX_REFUSED = `A web link cannot start with "${SYMBOL_TARGET_PREFIX}": saved guides read such an address back as a code location link. Use the code view's link button to link code.`;

/** Why `address` cannot be set as a web link, or null when it can. */
export function webLinkProblem(address: string): string | null {
  return address.startsWith(SYMBOL_TARGET_PREFIX) ? SYMBOL_PREFIX_REFUSED : null;
}

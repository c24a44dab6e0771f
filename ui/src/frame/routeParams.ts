// Carrying a guide's path and name as route parameters: the text's UTF-8
// bytes in base64url without padding, which never contains "/" and so always
// stays one path segment. Decoding accepts only what encoding produces.

const utf8Encoder = new TextEncoder();
const utf8Decoder = new TextDecoder('utf-8', { fatal: true });
const base64UrlShape = /^[A-Za-z0-9_-]*$/;

export function encodeRouteParam(text: string): string {
  let binary = '';
  for (const byte of utf8Encoder.encode(text)) binary += String.fromCharCode(byte);
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

/** The text a parameter carries, or null when it is not one that encoding produces. */
export function decodeRouteParam(param: string): string | null {
  if (!base64UrlShape.test(param) || param.length % 4 === 1) return null;
  const padded = param.replace(/-/g, '+').replace(/_/g, '/') + '='.repeat((4 - (param.length % 4)) % 4);
  const binary = atob(padded);
  const bytes = Uint8Array.from(binary, (char) => char.charCodeAt(0));
  let text: string;
  try {
    text = utf8Decoder.decode(bytes);
  } catch {
    return null;
  }
  // Unused trailing bits make several spellings of the same bytes; only the
  // canonical one names the guide.
  return encodeRouteParam(text) === param ? text : null;
}

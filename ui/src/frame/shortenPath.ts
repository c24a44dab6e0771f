// Paths shortened in the middle so that the file name stays visible: the
// first folder and as many of the last folders as fit are kept, the rest
// becomes "…" ("src/…/deep/name.ts"). Works on UTF-16 offsets of the path,
// so marks set on the whole path can be carried over to the shortened one.

/** A kept part of a path: UTF-16 offsets, `end` one past the last. */
export interface PathPart {
  start: number;
  end: number;
}

export const ELLIPSIS = '…';

/** Moves `at` off the second half of a surrogate pair, so a cut never splits a character. */
function characterStart(text: string, at: number): number {
  const code = text.charCodeAt(at);
  return at > 0 && code >= 0xdc00 && code <= 0xdfff ? at + 1 : at;
}

/**
 * The parts of `path` kept when it is shortened to at most `max` characters
 * (UTF-16 units, the ellipsis counting one), in order. The shortened text is
 * the parts with an ellipsis wherever text was left out (see `joinParts`).
 * A name longer than the room keeps its end, so the extension shows.
 */
export function shortenedParts(path: string, max: number): PathPart[] {
  const length = path.length;
  const room = Math.max(max, 2);
  if (length <= room) return [{ start: 0, end: length }];
  // The name is the last segment; a folder's path may end with "/".
  const nameSlash = path.lastIndexOf('/', length - 2);
  // The first folder with its "/" (an absolute path's leading "/" included).
  const firstFolder = path.indexOf('/', path.search(/[^/]/));
  const headEnd = firstFolder === -1 ? 0 : firstFolder + 1;

  // Tails start at a "/" so the ellipsis stands for whole folders; the
  // longest tail that fits wins, with the first folder before it if that fits too.
  let best: PathPart[] | null = null;
  for (let slash = nameSlash; slash > 0; slash = path.lastIndexOf('/', slash - 1)) {
    const tailCost = 1 + length - slash;
    if (slash > headEnd && headEnd > 0 && headEnd + tailCost <= room) {
      best = [
        { start: 0, end: headEnd },
        { start: slash, end: length },
      ];
    } else if (tailCost <= room && (best === null || best.length === 1)) {
      best = [{ start: slash, end: length }];
    } else break;
  }
  if (best !== null) return best;
  return [{ start: characterStart(path, length - (room - 1)), end: length }];
}

/** The text of `parts` of `path`, with an ellipsis wherever text is left out between or before them. */
export function joinParts(path: string, parts: readonly PathPart[]): string {
  let text = '';
  let at = 0;
  for (const { start, end } of parts) {
    if (start > at) text += ELLIPSIS;
    text += path.slice(start, end);
    at = end;
  }
  return at < path.length ? text + ELLIPSIS : text;
}

/** `path` shortened in the middle to at most `max` characters, its name kept. */
export function shortenPath(path: string, max: number): string {
  return joinParts(path, shortenedParts(path, max));
}

/**
 * The shortened text as pieces to draw, marked where `marks` (parts of the
 * whole path) cover kept text; each ellipsis is an unmarked piece.
 */
export function shortenedPieces(
  path: string,
  parts: readonly PathPart[],
  marks: readonly PathPart[],
): { text: string; marked: boolean }[] {
  const pieces: { text: string; marked: boolean }[] = [];
  const push = (text: string, marked: boolean) => {
    if (text === '') return;
    const last = pieces[pieces.length - 1];
    if (last !== undefined && last.marked === marked) last.text += text;
    else pieces.push({ text, marked });
  };
  let at = 0;
  for (const { start, end } of parts) {
    if (start > at) push(ELLIPSIS, false);
    let from = start;
    for (const mark of marks) {
      const markStart = Math.max(mark.start, start);
      const markEnd = Math.min(mark.end, end);
      if (markStart >= markEnd) continue;
      push(path.slice(from, markStart), false);
      push(path.slice(markStart, markEnd), true);
      from = markEnd;
    }
    push(path.slice(from, end), false);
    at = end;
  }
  if (at < path.length) push(ELLIPSIS, false);
  return pieces;
}

// ShortPath: a path on one line, shortened in the middle when it does not fit
// its box so that the file name stays visible; the whole path is its tooltip.
// The room is measured after layout (and again when the box is resized), so
// the shortening follows the font and the panel's width.
import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { shortenedParts, shortenedPieces, type PathPart } from './shortenPath';
import './shortPath.css';

export interface ShortPathProps {
  path: string;
  /** Text drawn before the path and never shortened. */
  prefix?: string;
  /** Parts of `path` to draw marked (as search matches are). */
  marks?: readonly PathPart[];
  markClassName?: string;
  className?: string;
}

const NO_MARKS: readonly PathPart[] = [];

export function ShortPath({ path, prefix = '', marks = NO_MARKS, markClassName, className }: ShortPathProps) {
  const box = useRef<HTMLSpanElement>(null);
  // The characters that fit, as last measured; the whole path until then.
  const [room, setRoom] = useState(Number.POSITIVE_INFINITY);
  const [measuredFor, setMeasuredFor] = useState(path);
  if (measuredFor !== path) {
    setMeasuredFor(path);
    setRoom(Number.POSITIVE_INFINITY);
  }

  // Each overflowing draw shrinks the room in proportion to the overflow; it
  // only ever shrinks, so this settles within a few draws.
  useLayoutEffect(() => {
    const element = box.current;
    if (element === null || element.clientWidth === 0 || element.scrollWidth <= element.clientWidth) return;
    const drawn = element.textContent?.length ?? 0;
    const shown = drawn - prefix.length;
    const fits = Math.floor((drawn * element.clientWidth) / element.scrollWidth) - prefix.length;
    setRoom((current) => Math.min(current, Math.max(2, Math.min(shown - 1, fits))));
  }, [path, prefix, room]);

  // A wider box may fit more: measure again from the whole path.
  useEffect(() => {
    const element = box.current;
    if (element === null || typeof ResizeObserver === 'undefined') return;
    let width = element.clientWidth;
    const observer = new ResizeObserver(() => {
      if (element.clientWidth === width) return;
      width = element.clientWidth;
      setRoom(Number.POSITIVE_INFINITY);
    });
    observer.observe(element);
    return () => observer.disconnect();
  }, []);

  const pieces = shortenedPieces(path, shortenedParts(path, room), marks);
  return (
    <span ref={box} className={className ? `shortPath ${className}` : 'shortPath'} title={path}>
      {prefix}
      {pieces.map((piece, at) =>
        piece.marked ? (
          <mark key={at} className={markClassName}>
            {piece.text}
          </mark>
        ) : (
          piece.text
        ),
      )}
    </span>
  );
}

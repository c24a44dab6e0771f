// `RelinkMenu`: beside a symbol link whose symbol was not found, the symbols
// the back end suggests as its new target, each with its place and why it is
// offered. The arrow keys move between them, Enter or a click chooses one,
// Escape or a press outside closes the menu. Choosing points the link at it.
import type { Editor } from '@tiptap/core';
import { Popover } from 'radix-ui';
import type { KeyboardEvent } from 'react';
import { useEffect, useRef, useState } from 'react';
import { backendClient } from '../../backend/client';
import type { SymbolSuggestion } from '../../backend/messages';
import type { SymbolTarget } from '../linkHealth';
import { retargetSymbolLink } from '../symbolLink';

/** A clicked symbol link whose symbol was not found: its box and its attributes. */
export interface RelinkRequest {
  box: HTMLElement;
  path: string;
  id: string;
  name: string;
  version: string;
}

interface RelinkMenuProps {
  editor: Editor;
  request: RelinkRequest | null;
  onClose: () => void;
  /** Called once the link points at the chosen symbol. */
  onRelinked: (target: SymbolTarget) => void;
}

export const MAX_SUGGESTIONS = 5;
export const SEARCHING = 'Looking for suggestions…';
export const NO_SUGGESTIONS = 'No suggestions';

export function suggestionTarget(suggestion: SymbolSuggestion): SymbolTarget {
  return { path: suggestion.filePath, id: suggestion.symbol.id, version: suggestion.symbol.parser_version };
}

const STEPS: Record<string, (at: number, count: number) => number> = {
  ArrowDown: (at) => at + 1,
  ArrowUp: (at, count) => (at === -1 ? count - 1 : at - 1),
  Home: () => 0,
  End: (_, count) => count - 1,
};

/** Moves the focus between the menu's items, wrapping at the ends. */
function moveFocus(event: KeyboardEvent<HTMLElement>): void {
  const step = STEPS[event.key];
  if (step === undefined) return;
  const items = [...event.currentTarget.querySelectorAll<HTMLElement>('[role="menuitem"]')];
  if (items.length === 0) return;
  event.preventDefault();
  const next = step(items.indexOf(document.activeElement as HTMLElement), items.length);
  items[(next + items.length) % items.length].focus();
}

export function RelinkMenu({ editor, request, onClose, onRelinked }: RelinkMenuProps) {
  const [answer, setAnswer] = useState<{ request: RelinkRequest; suggestions: SymbolSuggestion[] } | null>(null);
  const anchor = useRef<HTMLElement | null>(null);
  anchor.current = request?.box ?? null;
  const content = useRef<HTMLDivElement>(null);
  const pressedOutside = useRef(false);

  useEffect(() => {
    if (request === null) return;
    pressedOutside.current = false;
    let current = true;
    const show = (suggestions: SymbolSuggestion[]) =>
      current && setAnswer({ request, suggestions: suggestions.slice(0, MAX_SUGGESTIONS) });
    backendClient.suggestSymbols(request.path, request.id, request.version, request.name).then(
      (suggestions) => show(suggestions ?? []),
      (error: unknown) => {
        console.error('Suggestion request failed for', request.path, error);
        show([]);
      },
    );
    return () => {
      current = false;
    };
  }, [request]);

  const suggestions = answer !== null && answer.request === request ? answer.suggestions : null;

  // The menu takes the focus when it opens; once the suggestions are in, the first one has it.
  useEffect(() => {
    if (suggestions !== null && content.current !== null && content.current === document.activeElement) {
      content.current.querySelector<HTMLElement>('[role="menuitem"]')?.focus();
    }
  }, [suggestions]);

  const choose = (suggestion: SymbolSuggestion) => {
    const target = suggestionTarget(suggestion);
    if (request !== null && retargetSymbolLink(editor, request.box, target)) onRelinked(target);
    onClose();
  };

  return (
    <Popover.Root open={request !== null} onOpenChange={(open) => !open && onClose()}>
      <Popover.Anchor virtualRef={anchor} />
      <Popover.Content
        ref={content}
        className="bubbleSelectContent RelinkMenu"
        aria-label="Relink suggestions"
        side="bottom"
        align="start"
        sideOffset={4}
        onInteractOutside={() => (pressedOutside.current = true)}
        // Back to the text, unless the press that closed the menu went elsewhere.
        onCloseAutoFocus={(event) => {
          event.preventDefault();
          if (!pressedOutside.current && !editor.isDestroyed) editor.view.focus();
        }}
      >
        {suggestions === null ? (
          <p className="RelinkNote">{SEARCHING}</p>
        ) : suggestions.length === 0 ? (
          <p className="RelinkNote">{NO_SUGGESTIONS}</p>
        ) : (
          <>
            <p className="RelinkNote">Relink to</p>
            <div role="menu" aria-label="Relink to" onKeyDown={moveFocus}>
              {suggestions.map((suggestion) => (
                <button
                  key={`${suggestion.filePath}\n${suggestion.symbol.id}`}
                  type="button"
                  role="menuitem"
                  className="bubbleSelectItem RelinkItem"
                  onClick={() => choose(suggestion)}
                >
                  <span className="RelinkName">{suggestion.symbol.name}</span>
                  <span className="RelinkPlace">
                    {suggestion.filePath}:{suggestion.symbol.start_line + 1}
                  </span>
                  <span className="RelinkReason">{suggestion.reason}</span>
                </button>
              ))}
            </div>
          </>
        )}
      </Popover.Content>
    </Popover.Root>
  );
}

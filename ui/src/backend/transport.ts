// The one way the page reaches the shell: a script message handler named
// "quorvel" that answers every message with {ok: value} or {err: value}, as
// JSON text (large answers cross into the page fastest as one string).
// Commands carry {cmd, args}; shell services carry {service, args}.

import { BackendError } from './backendError';

type Reply = { ok: unknown } | { err: unknown };

interface MessageHandler {
  postMessage(message: unknown): Promise<string>;
}

declare global {
  interface Window {
    webkit?: { messageHandlers?: { quorvel?: MessageHandler } };
  }
}

function channel(): MessageHandler {
  const handler = window.webkit?.messageHandlers?.quorvel;
  if (!handler) throw new Error('The application shell is not available');
  return handler;
}

async function send(message: unknown): Promise<unknown> {
  const reply = JSON.parse(await channel().postMessage(message)) as Reply;
  if ('err' in reply) throw new BackendError(typeof reply.err === 'string' ? reply.err : JSON.stringify(reply.err));
  return reply.ok;
}

/** Calls a back-end command; rejects with a BackendError carrying the command's failure. */
export function invoke<T>(cmd: string, args?: Record<string, unknown>): Promise<T> {
  return send(args === undefined ? { cmd } : { cmd, args }) as Promise<T>;
}

/** Calls a shell service (dialogs, links, application info). */
export function shell<T>(service: string, args?: Record<string, unknown>): Promise<T> {
  return send(args === undefined ? { service } : { service, args }) as Promise<T>;
}

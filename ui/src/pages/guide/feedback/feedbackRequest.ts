// The request that carries feedback to the makers' web form: one GET with the
// feedback text and the e-mail, form-encoded, in that order, sent without
// reading the answer. The form's address and the community page are build
// settings (empty when the build has none).

export const FEEDBACK_FORM_URL: string = import.meta.env.VITE_QUORVEL_FEEDBACK_FORM_URL ?? '';
export const COMMUNITY_URL: string = import.meta.env.VITE_QUORVEL_COMMUNITY_URL ?? '';

/** The query string: the two form keys in order, values as typed, application/x-www-form-urlencoded. */
export function feedbackQuery(feedback: string, email: string): string {
  return new URLSearchParams([
    ['entry.1706111324', feedback],
    ['entry.206001505', email],
  ]).toString();
}

/**
 * Sends the feedback to `formUrl` in no-cors mode. The answer cannot be read;
 * the result rejects only when the request could not be made at all (no
 * network, an address the page may not reach).
 */
export async function sendFeedback(formUrl: string, feedback: string, email: string): Promise<void> {
  await fetch(formUrl + '?' + feedbackQuery(feedback, email), { method: 'GET', mode: 'no-cors' });
}

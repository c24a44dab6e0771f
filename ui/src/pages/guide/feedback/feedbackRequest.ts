// The request that carries feedback to the makers' web form: one GET with the
// feedback text and the e-mail, form-encoded, in that order, sent without
// reading the answer.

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

// BackendError: the one error a failed call to the back end or the shell
// rejects with. Its message is the failure the answer carried ({err: value}),
// for failures of commands a sentence meant for the user.

export class BackendError extends Error {
  override name = 'BackendError';
}

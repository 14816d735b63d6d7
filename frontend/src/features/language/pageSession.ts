// The editor's providers are registered once per page, while language-server sessions come and go
// with workspaces (one per sign-in). The session of the moment registers here so that a provider
// can bring the server up to date before it asks about a document.

export interface DocumentSync {
  /**
   * Sends `text` as the document's content unless the server was last sent the same. A call made
   * after this one reaches the server after it: the back end keeps the document calls in order.
   */
  syncDocument(path: string, text: string): void;
}

let current: DocumentSync | null = null;

export function setPageSession(session: DocumentSync): void {
  current = session;
}

/** Only the session that is current is removed: a newer one may have taken its place. */
export function clearPageSession(session: DocumentSync): void {
  if (current === session) current = null;
}

/** Before a request about `path`: sends any change of `text` the server has not been told of. */
export function syncBeforeRequest(path: string, text: string): void {
  current?.syncDocument(path, text);
}

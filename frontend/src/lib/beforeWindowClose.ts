// Closing the window ends the page with it. Before it closes, the window calls the page's handler
// and waits for the promise it returns (within a time limit of its own), so that what the page
// holds and the disk does not (unsaved edits) can be written first.

declare global {
  interface Window {
    lumenoBeforeClose?: () => Promise<void>;
  }
}

/** Sets what runs before the window closes; answers how to take it back. */
export function setBeforeWindowClose(handler: () => Promise<void>): () => void {
  window.lumenoBeforeClose = handler;
  return () => {
    if (window.lumenoBeforeClose === handler) delete window.lumenoBeforeClose;
  };
}

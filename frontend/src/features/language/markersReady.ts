// The page starts listening for the server's diagnostics at the editor's first mount, and the
// editor makes its first text model after that: both come well after the first file's text, as the
// editor component loads on demand. The server publishes a document's findings once as it opens
// and again only after an edit, so a document told to it before then would show no markers until
// the user types. Whatever tells the server of a shown file waits for this.
import { afterNextPaint } from "../../lib/afterNextPaint";

let ready: () => void = () => {};

/** Resolves once the diagnostics listener listens (or has failed to) and the editor holds a model. */
const markersReady: Promise<void> = new Promise((resolve) => {
  ready = resolve;
});

export function markMarkersReady(): void {
  ready();
}

/** Runs `run` after the next paint, and not before the editor can show the server's findings. */
export function afterPaintOnceMarkersReady(run: () => void): void {
  afterNextPaint(() => void markersReady.then(run));
}

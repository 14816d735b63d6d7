// The language-server bridge of the editor, the project's bibliography, the documentation hover
// and the math preview.
export {
  createLspSessionStore,
  isLspDocument,
  toastDownloadFailure,
  type DownloadFailureNotice,
  type LspSessionState,
  type LspSessionStore,
} from "./lspSessionStore";
export { createBibliographyStore, type BibliographyState, type BibliographyStore } from "./bibliographyStore";
export { setCitationList } from "./citationList";
export { registerLanguageProviders } from "./registerLanguageProviders";
export { afterPaintOnceMarkersReady } from "./markersReady";
export { preloadTypesetterNearFormulas } from "./mathTypesetterLoad";
export type { DocLookup, DocMarkdown } from "./docLookup";

// The PDF renderer is fetched when the first document is opened, so the sign-in and welcome
// screens never wait for it. A failed fetch is forgotten, so the next document tries again.
import type * as Pdfjs from "pdfjs-dist";

export type PdfjsModule = typeof Pdfjs;

let loading: Promise<PdfjsModule> | null = null;

export function loadPdfjs(): Promise<PdfjsModule> {
  loading ??= import("./pdfjsSetup").then(
    (setup) => setup.pdfjs,
    (error: unknown) => {
      loading = null;
      throw error;
    },
  );
  return loading;
}

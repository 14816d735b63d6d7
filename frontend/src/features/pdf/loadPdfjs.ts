// The PDF renderer is fetched when the PDF pane has been shown a moment or the first document is
// opened, so the sign-in and welcome screens never wait for it. A failed fetch is forgotten, so
// the next document tries again.
export type PdfjsSetup = typeof import("./pdfjsSetup");

let loading: Promise<PdfjsSetup> | null = null;

export function loadPdfjs(): Promise<PdfjsSetup> {
  loading ??= import("./pdfjsSetup").then(
    (setup) => setup,
    (error: unknown) => {
      loading = null;
      throw error;
    },
  );
  return loading;
}

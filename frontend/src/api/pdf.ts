// One call function per back-end command of this area, and the PDF route of the app's scheme.
import { call, type CommandArgs } from "./commands";

export const readPdfFile = (args: CommandArgs<"read_pdf_file">) => call("read_pdf_file", args);

/**
 * The address at which the app's own scheme serves the PDF file `path` (absolute, ".pdf" only),
 * relative to the page's origin.
 */
export const pdfUrl = (path: string): string => `/__pdf?path=${encodeURIComponent(path)}`;

/**
 * The PDF's bytes in one binary body: a long document is read in a fraction of the time that
 * `readPdfFile`'s array of numbers takes. Rejects with the back end's text ("PDF not found: ...",
 * "Failed to read PDF: ...") or the network failure.
 */
export async function fetchPdf({ path }: { path: string }): Promise<Uint8Array> {
  const response = await fetch(pdfUrl(path), { cache: "no-store" });
  if (!response.ok) throw await response.text();
  return new Uint8Array(await response.arrayBuffer());
}

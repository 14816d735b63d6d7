// One call function per back-end command of this area, and the PDF route of the app's scheme.
import { call, type CommandArgs } from "./commands";

export const readPdfFile = (args: CommandArgs<"read_pdf_file">) => call("read_pdf_file", args);

/**
 * The address at which the app's own scheme serves the PDF file `path` (absolute, ".pdf" only),
 * relative to the page's origin.
 */
export const pdfUrl = (path: string): string => `/__pdf?path=${encodeURIComponent(path)}`;

/** Bytes of a PDF as the app's scheme served them, and which file they belong to. */
export interface PdfPart {
  bytes: Uint8Array;
  /** Where the bytes start in the file. */
  begin: number;
  /** The whole file's length in bytes. */
  total: number;
  /** The file's version (its ETag): parts of one version only fit together. */
  version: string;
}

/**
 * Bytes [begin, end) of the PDF file `path`: a long document's first page needs a few parts of it,
 * not the whole file. With `version`, a file written anew since is refused ("PDF changed: ...")
 * instead of mixing two files' bytes. A server that answers with the whole file gives it whole.
 */
export function fetchPdfPart({
  path,
  begin,
  end,
  version,
}: {
  path: string;
  begin: number;
  end: number;
  version?: string;
}): Promise<PdfPart> {
  return fetchPdfRange(path, `bytes=${begin}-${end - 1}`, version);
}

/** The last `length` bytes of the PDF file `path` (all of it when it is shorter). */
export function fetchPdfTail({ path, length }: { path: string; length: number }): Promise<PdfPart> {
  return fetchPdfRange(path, `bytes=-${length}`);
}

async function fetchPdfRange(path: string, range: string, version?: string): Promise<PdfPart> {
  const headers: Record<string, string> = { Range: range };
  if (version) headers["If-Match"] = version;
  const response = await fetch(pdfUrl(path), { cache: "no-store", headers });
  if (response.status !== 200 && response.status !== 206) throw await response.text();
  const bytes = new Uint8Array(await response.arrayBuffer());
  const place =
    response.status === 206 ? contentRange(response.headers.get("Content-Range")) : { begin: 0, total: bytes.length };
  if (place === null) throw new Error("A part of the PDF without its length");
  return { bytes, ...place, version: response.headers.get("ETag") ?? "" };
}

/** Where "bytes first-last/length" lies; null when the length is missing or unknown ("*"). */
function contentRange(header: string | null): { begin: number; total: number } | null {
  const match = /^bytes (\d+)-\d+\/(\d+)$/.exec(header?.trim() ?? "");
  return match ? { begin: Number(match[1]), total: Number(match[2]) } : null;
}

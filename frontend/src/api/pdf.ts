// One call function per back-end command of this area, and the PDF route of the app's scheme.
import { call, type CommandArgs } from "./commands";

export const readPdfFile = (args: CommandArgs<"read_pdf_file">) => call("read_pdf_file", args);

/**
 * The address at which the app's own scheme serves the PDF file `path` (absolute, ".pdf" only),
 * relative to the page's origin.
 */
export const pdfUrl = (path: string): string => `/__pdf?path=${encodeURIComponent(path)}`;

/** Bytes [begin, end) of a PDF as the app's scheme served them, and which file they belong to. */
export interface PdfPart {
  bytes: Uint8Array;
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
export async function fetchPdfPart({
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
  const headers: Record<string, string> = { Range: `bytes=${begin}-${end - 1}` };
  if (version) headers["If-Match"] = version;
  const response = await fetch(pdfUrl(path), { cache: "no-store", headers });
  if (response.status !== 200 && response.status !== 206) throw await response.text();
  const bytes = new Uint8Array(await response.arrayBuffer());
  const total = response.status === 206 ? totalOfContentRange(response.headers.get("Content-Range")) : bytes.length;
  if (total === null) throw new Error("A part of the PDF without its length");
  return { bytes, total, version: response.headers.get("ETag") ?? "" };
}

/** The complete length of "bytes first-last/length"; null when it is missing or unknown ("*"). */
export function totalOfContentRange(header: string | null): number | null {
  const match = /^bytes \d+-\d+\/(\d+)$/.exec(header?.trim() ?? "");
  return match ? Number(match[1]) : null;
}

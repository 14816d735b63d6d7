// Opens a PDF by parts: the renderer asks for the byte ranges it needs (the cross-reference table,
// then the objects of the pages it draws) instead of waiting for the whole file. For a long
// document the first page needs a few hundred kilobytes of the ten megabytes.
import { PDFDataRangeTransport, getDocument, type PDFDocumentProxy, type PDFWorker } from "pdfjs-dist";
import { fetchPdfPart } from "../../api/pdf";

/** The size of each part asked for, the first one included. */
export const PART_BYTES = 64 * 1024;

class PdfParts extends PDFDataRangeTransport {
  constructor(
    length: number,
    first: Uint8Array,
    private readonly path: string,
    private readonly version: string,
    private readonly onFailure: (error: unknown) => void,
  ) {
    super(length, first);
  }

  override requestDataRange(begin: number, end: number): void {
    fetchPdfPart({ path: this.path, begin, end, version: this.version }).then(
      (part) => this.onDataRange(begin, part.bytes),
      this.onFailure,
    );
  }
}

/**
 * The document at `path`. A part that cannot be had later (the file written anew by the next
 * compile, say) never arrives, so the renderer would wait for it for ever: `onBroken` is told,
 * and the document should draw no more pages. Before the document opens, such a failure rejects.
 */
export async function openPdfByParts(
  path: string,
  worker: PDFWorker,
  onBroken: (error: unknown) => void,
): Promise<PDFDocumentProxy> {
  const first = await fetchPdfPart({ path, begin: 0, end: PART_BYTES });
  const options = { isEvalSupported: false, worker };
  if (first.bytes.length >= first.total) return getDocument({ ...options, data: first.bytes }).promise;
  let opened = false;
  let failBeforeOpen: (error: unknown) => void = () => {};
  const failure = new Promise<never>((_, reject) => (failBeforeOpen = reject));
  const parts = new PdfParts(first.total, first.bytes, path, first.version, (error) =>
    opened ? onBroken(error) : failBeforeOpen(error),
  );
  const task = getDocument({
    ...options,
    range: parts,
    length: first.total,
    rangeChunkSize: PART_BYTES,
    // Only the parts the drawn pages need: the rest of the file is never held.
    disableAutoFetch: true,
    disableStream: true,
  });
  try {
    const doc = await Promise.race([task.promise, failure]);
    opened = true;
    return doc;
  } catch (error) {
    void task.destroy();
    throw error;
  }
}

// Opens a PDF by parts: the renderer asks for the byte ranges it needs (the cross-reference table,
// then the objects of the pages it draws) instead of waiting for the whole file. For a long
// document the first page needs a few hundred kilobytes of the ten megabytes.
import { PDFDataRangeTransport, getDocument, type PDFDocumentProxy, type PDFWorker } from "pdfjs-dist";
import { fetchPdfPart, fetchPdfTail, type PdfPart } from "../../api/pdf";

/** The size of each part asked for, the first one included. */
export const PART_BYTES = 64 * 1024;
/**
 * The end of the file is read with the start: the renderer reads the cross-reference table and
 * the trailer there before anything else, and the page tree most often lies near them.
 */
const TAIL_BYTES = 2 * PART_BYTES;

class PdfParts extends PDFDataRangeTransport {
  constructor(
    length: number,
    first: Uint8Array,
    private readonly path: string,
    private readonly version: string,
    private readonly onFailure: (error: unknown) => void,
    private readonly tail: PdfPart | null,
  ) {
    super(length, first);
  }

  override requestDataRange(begin: number, end: number): void {
    const tail = this.tail;
    if (tail && begin >= tail.begin && end <= tail.begin + tail.bytes.length) {
      const bytes = tail.bytes.slice(begin - tail.begin, end - tail.begin);
      queueMicrotask(() => this.onDataRange(begin, bytes));
      return;
    }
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
  const [first, tail] = await Promise.all([
    fetchPdfPart({ path, begin: 0, end: PART_BYTES }),
    fetchPdfTail({ path, length: TAIL_BYTES }).catch(() => null),
  ]);
  const options = { isEvalSupported: false, worker };
  if (first.bytes.length >= first.total) return getDocument({ ...options, data: first.bytes }).promise;
  // Written anew between the two reads: the end belongs to another file.
  const sameFile = tail !== null && tail.version === first.version && tail.total === first.total;
  let opened = false;
  let failBeforeOpen: (error: unknown) => void = () => {};
  const failure = new Promise<never>((_, reject) => (failBeforeOpen = reject));
  const parts = new PdfParts(first.total, first.bytes, path, first.version, (error) =>
    opened ? onBroken(error) : failBeforeOpen(error),
    sameFile ? tail : null,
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

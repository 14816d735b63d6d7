// The only static importer of the PDF renderer (with the opener and the warm-up beside it): its
// worker is an asset of our own origin (the page's policy admits workers from 'self' only), set
// once before the first document opens.
import * as pdfjs from "pdfjs-dist";
import workerUrl from "pdfjs-dist/build/pdf.worker.min.mjs?url";
import { openPdfByParts } from "./pdfByParts";
import { warmUpRenderer } from "./warmUpRenderer";
import { createRotatingWorkers } from "./workerRotation";

pdfjs.GlobalWorkerOptions.workerSrc = workerUrl;

export { pdfjs };
export { warmUpRenderer };

/**
 * Starting a worker costs a few hundred milliseconds, so a worker serves several documents and
 * the one after it is started and warmed up before a compile asks for it.
 */
const DOCUMENTS_PER_WORKER = 4;

const workers = createRotatingWorkers(
  DOCUMENTS_PER_WORKER,
  () => new pdfjs.PDFWorker(),
  () => {
    const worker = new pdfjs.PDFWorker();
    warmUpRenderer(worker).catch(() => {});
    return worker;
  },
);

/** The worker the next document opens on. */
export function pdfWorker(): pdfjs.PDFWorker {
  return workers.current();
}

/** Opens the PDF at `path` (see openPdfByParts) on a worker held until the document is destroyed. */
export async function openPdf(path: string, onBroken: (error: unknown) => void): Promise<pdfjs.PDFDocumentProxy> {
  const lease = workers.take();
  let doc: pdfjs.PDFDocumentProxy;
  try {
    doc = await openPdfByParts(path, lease.worker, onBroken);
  } catch (error) {
    lease.release();
    throw error;
  }
  const destroy = doc.destroy.bind(doc);
  doc.destroy = () => destroy().finally(lease.release);
  return doc;
}

// The only static importer of the PDF renderer (with the opener and the warm-up beside it): its
// worker is an asset of our own origin (the page's policy admits workers from 'self' only), set
// once before the first document opens.
import * as pdfjs from "pdfjs-dist";
import workerUrl from "pdfjs-dist/build/pdf.worker.min.mjs?url";

pdfjs.GlobalWorkerOptions.workerSrc = workerUrl;

export { pdfjs };
export { openPdfByParts } from "./pdfByParts";
export { warmUpRenderer } from "./warmUpRenderer";

let sharedWorker: pdfjs.PDFWorker | null = null;

/**
 * One renderer worker for every document the page opens: starting a worker
 * costs a few hundred milliseconds, paid once instead of on every compile's
 * new PDF. A document destroyed later leaves a worker it was given running.
 */
export function pdfWorker(): pdfjs.PDFWorker {
  if (sharedWorker === null || sharedWorker.destroyed) sharedWorker = new pdfjs.PDFWorker();
  return sharedWorker;
}

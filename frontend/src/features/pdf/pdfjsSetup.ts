// The only static importer of the PDF renderer: its worker is an asset of our own origin (the
// page's policy admits workers from 'self' only), set once before the first document opens.
import * as pdfjs from "pdfjs-dist";
import workerUrl from "pdfjs-dist/build/pdf.worker.min.mjs?url";

pdfjs.GlobalWorkerOptions.workerSrc = workerUrl;

export { pdfjs };

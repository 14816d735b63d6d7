// Draws the built-in one-page PDF once, off screen, on the shared worker: the first compile's PDF
// then finds the renderer's code already run once in the worker and in the page.
import { getDocument, type PDFWorker } from "pdfjs-dist";
import { tinyPdf } from "./tinyPdf";

export async function warmUpRenderer(worker: PDFWorker): Promise<void> {
  const task = getDocument({ data: tinyPdf(), worker, isEvalSupported: false });
  const canvas = document.createElement("canvas");
  try {
    const doc = await task.promise;
    const page = await doc.getPage(1);
    const viewport = page.getViewport({ scale: 1.5 });
    const context = canvas.getContext("2d", { willReadFrequently: true });
    if (!context) return;
    canvas.width = Math.floor(viewport.width);
    canvas.height = Math.floor(viewport.height);
    await page.render({ canvas, canvasContext: context, viewport }).promise;
  } finally {
    canvas.width = 0;
    canvas.height = 0;
    await task.destroy();
  }
}

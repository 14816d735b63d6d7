// The PDF preview and its side of SyncTeX.
export { PdfPreview, type PdfPreviewProps } from "./PdfPreview";

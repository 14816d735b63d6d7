import { useStore } from "zustand";
import type { OpenFilesStore } from "../features/files";
import { PdfPreview, type PdfPreviewProps } from "../features/pdf";

export type ActiveFilePdfPreviewProps = Omit<PdfPreviewProps, "activeFile"> & { openFiles: OpenFilesStore };

/** The PDF preview told of the active tab (for inverse search) without the workspace redrawing. */
export function ActiveFilePdfPreview({ openFiles, ...previewProps }: ActiveFilePdfPreviewProps) {
  const activeFile = useStore(openFiles, (state) => state.activeTab);
  return <PdfPreview activeFile={activeFile} {...previewProps} />;
}

import { FileOutput, RotateCcw, ZoomIn, ZoomOut } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { Button, EmptyState } from "../../ui";
import { onSyncToPdf, type SyncToPdfDetail } from "../../lib/windowEvents";
import { runInverseSearch } from "./inverseSearch";
import { PdfPageView } from "./PdfPageView";
import { DEFAULT_ZOOM, pageCountLabel, zoomIn, zoomLabel, zoomOut } from "./zoom";

/** How long after the pane appears the PDF renderer is loaded, ahead of the first document. */
const RENDERER_WARM_UP_MS = 1000;

export interface PdfPreviewProps {
  /** The PDF to show; null while a compile runs or before the first one. */
  pdfPath: string | null;
  /** The chosen TeX Live `bin` folder, passed on to SyncTeX. */
  texlivePath: string | null;
  /** The editor's active tab, normalised. */
  activeFile: string | null;
}

/** The PDF of the last compile, with zoom and both directions of SyncTeX. */
export function PdfPreview({ pdfPath, texlivePath, activeFile }: PdfPreviewProps) {
  const [zoom, setZoom] = useState(DEFAULT_ZOOM);
  const [pageCount, setPageCount] = useState(0);
  const [view, setView] = useState<PdfPageView | null>(null);
  const [scroller, setScroller] = useState<HTMLDivElement | null>(null);
  const inputs = useRef({ pdfPath, texlivePath, activeFile });
  inputs.current = { pdfPath, texlivePath, activeFile };

  useEffect(() => {
    const created = new PdfPageView({
      onPageCount: setPageCount,
      onInverseSearch: (page, x, y) => {
        const { pdfPath: shownPath, texlivePath: texlive, activeFile: active } = inputs.current;
        if (shownPath === null) return;
        void runInverseSearch({ page, x, y, pdfPath: shownPath, texlivePath: texlive }, active);
      },
    });
    setView(created);
    const stopSync = onSyncToPdf((detail) => created.highlight(forwardResult(detail)));
    // After the workspace's first paint, not before it.
    const warmUp = setTimeout(() => created.warmUp(), RENDERER_WARM_UP_MS);
    return () => {
      clearTimeout(warmUp);
      stopSync();
      created.destroy();
    };
  }, []);

  useEffect(() => {
    if (!view) return;
    if (pdfPath === null) view.abandonLoad();
    else void view.open(pdfPath);
  }, [view, pdfPath]);

  useEffect(() => view?.setZoom(zoom), [view, zoom]);

  useEffect(() => {
    if (!view || !scroller) return;
    view.attach(scroller);
    return () => view.detach();
  }, [view, scroller]);

  if (pdfPath === null) return <NoPreview />;
  return (
    <div className="flex h-full min-h-0 flex-col bg-sidebar">
      <div className="flex h-10 shrink-0 items-center justify-between border-b border-border px-3">
        <span className="text-xs font-medium text-muted-foreground">{pageCountLabel(pageCount)}</span>
        <div className="flex items-center gap-0.5">
          <Button variant="ghost" size="icon" className="size-7" aria-label="Zoom out" onClick={() => setZoom(zoomOut)}>
            <ZoomOut className="size-3.5" />
          </Button>
          <span className="w-10 text-center font-mono text-xs text-muted-foreground">{zoomLabel(zoom)}</span>
          <Button variant="ghost" size="icon" className="size-7" aria-label="Zoom in" onClick={() => setZoom(zoomIn)}>
            <ZoomIn className="size-3.5" />
          </Button>
          <Button
            variant="ghost"
            size="icon"
            className="size-7"
            aria-label="Reset zoom"
            onClick={() => setZoom(DEFAULT_ZOOM)}
          >
            <RotateCcw className="size-3.5" />
          </Button>
        </div>
      </div>
      <div ref={setScroller} data-pdf-scroller="" className="min-h-0 flex-1 overflow-auto" />
    </div>
  );
}

function NoPreview() {
  return (
    <EmptyState
      icon={FileOutput}
      iconClassName="opacity-50"
      title="No preview"
      hint="Compile your project to see the PDF"
      className="bg-sidebar"
    />
  );
}

/** The event's fields as numbers; a sender that left one out gets 0 there. */
function forwardResult(detail: Partial<SyncToPdfDetail>): SyncToPdfDetail {
  const number = (value: unknown) => (typeof value === "number" && Number.isFinite(value) ? value : 0);
  return {
    page: number(detail.page),
    x: number(detail.x),
    y: number(detail.y),
    h: number(detail.h),
    v: number(detail.v),
    width: number(detail.width),
    height: number(detail.height),
  };
}

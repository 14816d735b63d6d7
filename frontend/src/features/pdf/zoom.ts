// The preview's zoom: a display scale in quarter steps between 0.25 and 3.
export const MIN_ZOOM = 0.25;
export const MAX_ZOOM = 3;
export const ZOOM_STEP = 0.25;
export const DEFAULT_ZOOM = 1;
/** How long the zoom stays put before the pages are drawn at it. */
export const ZOOM_SETTLE_MS = 250;

export const zoomIn = (zoom: number): number => Math.min(MAX_ZOOM, zoom + ZOOM_STEP);
export const zoomOut = (zoom: number): number => Math.max(MIN_ZOOM, zoom - ZOOM_STEP);

/** The label between the zoom buttons: "100%". */
export const zoomLabel = (zoom: number): string => `${Math.round(zoom * 100)}%`;

/** The header's page count: "1 page", "2 pages", "0 pages". */
export const pageCountLabel = (count: number): string => `${count} page${count === 1 ? "" : "s"}`;

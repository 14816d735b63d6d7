/**
 * The rows of a fixed-height list that a viewport shows, with a margin of
 * rows drawn beyond each edge so a fast scroll does not show blank space.
 */
export function visibleRange(
  scrollTop: number,
  viewportHeight: number,
  rowHeight: number,
  rowCount: number,
  overscan = 10,
): { first: number; last: number } {
  if (rowCount === 0) return { first: 0, last: 0 };
  const first = Math.min(rowCount, Math.max(0, Math.floor(scrollTop / rowHeight) - overscan));
  const last = Math.min(rowCount, Math.ceil((scrollTop + viewportHeight) / rowHeight) + overscan);
  return { first, last: Math.max(first, last) };
}

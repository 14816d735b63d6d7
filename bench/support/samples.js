// Summaries of repeated measurements, as the performance notes quote them.

export function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 === 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

/** "median 12.3 ms [10.1–15.0] of 7" */
export function spread(values, unit = 'ms', digits = 1) {
  if (values.length === 0) return 'no samples';
  const fixed = (value) => value.toFixed(digits);
  return `median ${fixed(median(values))} ${unit} [${fixed(Math.min(...values))}–${fixed(Math.max(...values))}] of ${values.length}`;
}

/** The value below which `share` (0–1) of the samples lie. */
export function percentile(values, share) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * share))];
}

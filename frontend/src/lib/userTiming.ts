// Timings the benchmarks read from the page (User Timing). Only the latest
// entry of each name is kept, so a long session does not pile them up.

export function measureLatest(name: string, start: number, end = performance.now()): void {
  performance.clearMeasures(name);
  performance.measure(name, { start, end });
}

export function markLatest(name: string): void {
  performance.clearMarks(name);
  performance.mark(name);
}

/**
 * Notes on the page's console the moment `screen` has been painted, as wall
 * time, for the start-up benchmark (the window writes the console to
 * standard error only while it traces its start). Two frames: the first
 * runs before the screen's paint, the second after it.
 */
export function markScreenPainted(screen: string): void {
  requestAnimationFrame(() =>
    requestAnimationFrame(() => console.info(`[startup] ${screen} painted at ${performance.timeOrigin + performance.now()}`)),
  );
}

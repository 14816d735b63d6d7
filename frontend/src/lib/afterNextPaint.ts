// Runs work once the browser has painted its next frame: a task posted from an animation-frame
// callback runs after that frame's rendering. A page that gets no frames (a hidden or minimised
// window) still runs it, after `latestMs`.
export function afterNextPaint(run: () => void, latestMs = 100): void {
  let done = false;
  const once = () => {
    if (done) return;
    done = true;
    clearTimeout(fallback);
    run();
  };
  const fallback = setTimeout(once, latestMs);
  requestAnimationFrame(() => setTimeout(once, 0));
}

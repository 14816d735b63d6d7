// The renderer's worker keeps what destroyed documents held until its own heap is collected,
// which an idle worker seldom does: one worker for a whole session of compiles grew the page by
// about the size of every PDF shown. So a worker serves a few documents and is then retired,
// ended once the last of its documents is destroyed; the next one is started (and warmed up)
// at once, ahead of the compile that will need it.

export interface RendererWorker {
  readonly destroyed: boolean;
  destroy(): void;
}

/** A worker given to one document; `release` once that document is destroyed. */
export interface WorkerLease<W> {
  worker: W;
  release(): void;
}

export interface RotatingWorkers<W> {
  /** The worker the next document will be given (for warming it up); counts no document. */
  current(): W;
  /** The worker for a new document. */
  take(): WorkerLease<W>;
}

interface Slot<W> {
  worker: W;
  given: number;
  open: number;
}

/**
 * `start` makes a worker when one is needed now; `startAhead` makes the one that follows a
 * retired worker (before any document asks for it).
 */
export function createRotatingWorkers<W extends RendererWorker>(
  documentsPerWorker: number,
  start: () => W,
  startAhead: () => W = start,
): RotatingWorkers<W> {
  let active: Slot<W> | null = null;

  const activeSlot = (): Slot<W> => {
    if (active === null || active.worker.destroyed) active = { worker: start(), given: 0, open: 0 };
    return active;
  };

  return {
    current: () => activeSlot().worker,

    take() {
      const slot = activeSlot();
      slot.given += 1;
      slot.open += 1;
      if (slot.given >= documentsPerWorker) active = { worker: startAhead(), given: 0, open: 0 };
      let released = false;
      return {
        worker: slot.worker,
        release() {
          if (released) return;
          released = true;
          slot.open -= 1;
          if (slot.open === 0 && slot !== active) slot.worker.destroy();
        },
      };
    },
  };
}

// While an answer streams in, its newest text fades in. The fade is by the
// run of text that came with one drawing, not by the word: a span per word,
// each with an animation of its own, cost the page more in style and paint
// than the rest of the drawing.

/** How long a newly arrived run of text takes to fade in. */
export const ARRIVAL_FADE_MS = 250;

/** A stretch of text that arrived at one time; `at` is undefined for text that has settled. */
export interface ArrivalRun {
  from: number;
  to: number;
  at: number | undefined;
}

/**
 * When each part of a growing text arrived: the text's length as each
 * drawing first saw it. Text that arrived longer than the fade ago has
 * settled and is drawn as it is.
 */
export class ArrivalLog {
  #settledEnd = 0;
  #recent: { end: number; at: number }[] = [];

  /** The text is `length` long at `now` (a drawing); a length seen before changes nothing. */
  record(length: number, now: number) {
    this.#settle(now);
    const known = this.#recent.at(-1)?.end ?? this.#settledEnd;
    if (length > known) this.#recent.push({ end: length, at: now });
  }

  /**
   * [from, to) cut where the arrival time changes. Offsets past the longest
   * length recorded (text the renderer adds to close unfinished markdown)
   * count as arrived with the newest run.
   */
  runs(from: number, to: number): ArrivalRun[] {
    const runs: ArrivalRun[] = [];
    let start = from;
    const push = (end: number, at: number | undefined) => {
      if (end <= start) return;
      const last = runs.at(-1);
      if (last && last.at === at) last.to = end;
      else runs.push({ from: start, to: end, at });
      start = end;
    };
    push(Math.min(to, this.#settledEnd), undefined);
    for (const { end, at } of this.#recent) {
      if (start >= to) break;
      push(Math.min(to, end), at);
    }
    push(to, this.#recent.at(-1)?.at);
    return runs;
  }

  #settle(now: number) {
    let settled = 0;
    while (settled < this.#recent.length && now - this.#recent[settled].at >= ARRIVAL_FADE_MS) settled += 1;
    if (settled === 0) return;
    this.#settledEnd = this.#recent[settled - 1].end;
    this.#recent.splice(0, settled);
  }
}

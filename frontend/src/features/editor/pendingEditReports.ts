// The editor's changes, reported to the rest of the application after the key's frame rather than
// inside it. A report reads the model's whole text and redraws what follows the held text, which
// would otherwise delay the typed character's paint; changes made in the same frame share one
// report. Anything that needs the latest held text (saving, compiling, showing another file)
// flushes first.

export interface PendingEditReports {
  /** `path` changed; `read` gives its text when the report is due (the latest read replaces earlier ones). */
  changed(path: string, read: () => string): void;
  /** Reports every pending change now. True when there was one. */
  flush(): boolean;
}

export function createPendingEditReports(
  report: (path: string, text: string) => void,
  schedule: (run: () => void) => void,
): PendingEditReports {
  const pending = new Map<string, () => string>();
  let scheduled = false;

  const flush = () => {
    if (pending.size === 0) return false;
    const due = [...pending];
    // Cleared first: a report may lead to another change, which then waits for its own turn.
    pending.clear();
    for (const [path, read] of due) report(path, read());
    return true;
  };

  return {
    changed(path, read) {
      pending.delete(path); // re-inserted last: reports keep the order of the latest changes
      pending.set(path, read);
      if (scheduled) return;
      scheduled = true;
      schedule(() => {
        scheduled = false;
        flush();
      });
    },
    flush,
  };
}

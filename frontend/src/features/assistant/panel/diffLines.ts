export type DiffLineKind = "added" | "removed" | "context";

export interface DiffLine {
  kind: DiffLineKind;
  text: string;
}

/**
 * Above this many table cells the line-by-line walk would hold up the page
 * (time and memory grow with the product of both line counts), so the diff
 * shows the whole old block as removed and the whole new block as added.
 */
export const DIFF_TABLE_CELL_LIMIT = 1_000_000;

function splitLines(text: string): string[] {
  return text.split("\n");
}

/** Every line of a text as added: a new file, or text appended to one. */
export function addedLines(text: string): DiffLine[] {
  return splitLines(text).map((line) => ({ kind: "added", text: line }));
}

/**
 * Line diff by the longest common subsequence. At a tie the walk back takes the
 * added line first, so in the shown order removed lines stand above the lines
 * that replace them.
 */
export function diffLines(oldText: string, newText: string): DiffLine[] {
  const a = splitLines(oldText);
  const b = splitLines(newText);
  const rows = a.length;
  const columns = b.length;
  const width = columns + 1;
  if ((rows + 1) * width > DIFF_TABLE_CELL_LIMIT) {
    return [...a.map((line): DiffLine => ({ kind: "removed", text: line })), ...addedLines(newText)];
  }

  const table = new Uint32Array((rows + 1) * width);
  for (let c = 1; c <= rows; c += 1) {
    for (let m = 1; m <= columns; m += 1) {
      table[c * width + m] =
        a[c - 1] === b[m - 1]
          ? table[(c - 1) * width + m - 1] + 1
          : Math.max(table[(c - 1) * width + m], table[c * width + m - 1]);
    }
  }

  const emitted: DiffLine[] = [];
  let c = rows;
  let m = columns;
  while (c > 0 || m > 0) {
    if (c > 0 && m > 0 && a[c - 1] === b[m - 1]) {
      emitted.push({ kind: "context", text: a[c - 1] });
      c -= 1;
      m -= 1;
    } else if (m > 0 && (c === 0 || table[c * width + m - 1] >= table[(c - 1) * width + m])) {
      emitted.push({ kind: "added", text: b[m - 1] });
      m -= 1;
    } else {
      emitted.push({ kind: "removed", text: a[c - 1] });
      c -= 1;
    }
  }
  return emitted.reverse();
}

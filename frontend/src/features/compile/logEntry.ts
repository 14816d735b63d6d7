/** One row of an output log. */
export interface LogEntry {
  type: "error" | "warning" | "info";
  message: string;
  file?: string;
  line?: number;
}

const FILE_LINE = /^(.+?):(\d+):\s*(.+)$/;
// "Package hyperref Warning", "Class article Warning", "LaTeX Font Warning":
// the name between the word and "Warning" is optional.
const DECLARED_WARNING = /^(LaTeX|Package|Class)\s+(?:\S+\s+)?Warning/i;
const INPUT_LINE = /on input line (\d+)/;
const BOX_WARNING = /^(Overfull|Underfull)/;
const BOX_LINE = /at lines? (\d+)/;

/** Classifies one line of the engine's output; the first rule that applies wins. */
export function parseLogLine(line: string): LogEntry {
  const located = FILE_LINE.exec(line);
  if (located) {
    const type = located[3].toLowerCase().includes("warning") ? "warning" : "error";
    return { type, message: line, file: located[1], line: Number.parseInt(located[2], 10) };
  }
  if (line.startsWith("!")) return { type: "error", message: line };
  if (DECLARED_WARNING.test(line)) return withLine({ type: "warning", message: line }, INPUT_LINE.exec(line));
  if (BOX_WARNING.test(line)) return withLine({ type: "warning", message: line }, BOX_LINE.exec(line));
  return { type: "info", message: line };
}

function withLine(entry: LogEntry, match: RegExpExecArray | null): LogEntry {
  return match ? { ...entry, line: Number.parseInt(match[1], 10) } : entry;
}

/** Whether a click on the row can lead somewhere: an error naming a file and a line. */
export function isClickableError(entry: LogEntry): entry is LogEntry & { file: string; line: number } {
  return entry.type === "error" && entry.file !== undefined && entry.file !== "" && (entry.line ?? 0) !== 0;
}

export function countByType(logs: readonly LogEntry[]): { errors: number; warnings: number } {
  let errors = 0;
  let warnings = 0;
  for (const entry of logs) {
    if (entry.type === "error") errors += 1;
    else if (entry.type === "warning") warnings += 1;
  }
  return { errors, warnings };
}

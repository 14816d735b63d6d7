// The text an approved edit writes. Replacement is by index, never through a
// replace pattern, so "$&" or "$$" in the model's strings are written as sent.

export type EditOutcome = { ok: true; text: string } | { ok: false; reason: "not-found" };

const toLf = (text: string) => text.replaceAll("\r\n", "\n");

/**
 * `current` with `newString` put in place of the first `oldString`, or
 * appended on a line of its own when `oldString` is empty. Line ends are
 * compared as LF; a file that held any CR LF is written back with CR LF
 * throughout.
 */
export function editedText(current: string, oldString: string, newString: string): EditOutcome {
  if (oldString === "") {
    const separator = current === "" || current.endsWith("\n") ? "" : "\n";
    return { ok: true, text: `${current}${separator}${newString}\n` };
  }
  const text = toLf(current);
  const target = toLf(oldString);
  const at = text.indexOf(target);
  if (at < 0) return { ok: false, reason: "not-found" };
  const edited = text.slice(0, at) + toLf(newString) + text.slice(at + target.length);
  return { ok: true, text: current.includes("\r\n") ? edited.replaceAll("\n", "\r\n") : edited };
}

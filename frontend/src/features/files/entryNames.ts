// What the inline name input accepts. The back end's create_file empties an
// existing file and rename_entry replaces one, so a name that would land on
// an existing entry (or outside the folder) is refused here, before any call.

export const NAME_REQUIRED = "A name is required";
export const NAME_HAS_SEPARATOR = "A name cannot contain / or \\";
export const NAME_RESERVED = "This name is reserved";
export const nameTaken = (name: string) => `A file or folder named ${name} already exists here`;

/** Why `name` (already trimmed) cannot be used next to `siblingNames`, or null when it can. */
export function entryNameProblem(name: string, siblingNames: readonly string[]): string | null {
  if (name === "") return NAME_REQUIRED;
  if (/[/\\]/.test(name)) return NAME_HAS_SEPARATOR;
  if (name === "." || name === "..") return NAME_RESERVED;
  if (siblingNames.includes(name)) return nameTaken(name);
  return null;
}

export type NameSubmission =
  | { kind: "cancel" }
  | { kind: "refuse"; message: string }
  | { kind: "accept"; name: string };

/**
 * What submitting the input does. `startName` is the entry's current name
 * (empty for a new entry); `siblingNames` are the other entries of the folder.
 * Leaving a blank input (focus lost) just closes it; pressing Enter on a blank
 * one says why nothing happens.
 */
export function submitName(
  text: string,
  startName: string,
  siblingNames: readonly string[],
  trigger: "enter" | "blur",
): NameSubmission {
  const name = text.trim();
  if (name === "" && trigger === "blur") return { kind: "cancel" };
  if (name !== "" && name === startName) return { kind: "cancel" };
  const problem = entryNameProblem(name, siblingNames);
  return problem === null ? { kind: "accept", name } : { kind: "refuse", message: problem };
}

/** The part selected when the input takes the focus: a file's name without its extension, else all of it. */
export function nameSelectionRange(name: string, isFile: boolean): [number, number] {
  const dot = name.lastIndexOf(".");
  return isFile && dot >= 0 ? [0, dot] : [0, name.length];
}

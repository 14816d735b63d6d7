// A file command's failure because nothing is at the path: the system's "No such file or directory",
// which the back end's texts end with. Other failures (not text, no permission) mean a file is there.
export function isMissingFile(reason: unknown): boolean {
  return String(reason).endsWith("(os error 2)");
}

// Whether anything lies at a path, asked through the one file command the page has for it.
import { readFile } from "../../api/files";
import { isMissingFile } from "../../lib/missingFile";

/**
 * Whether anything lies at `path`. Only a read that finds nothing there says no: a file that cannot
 * be read as text (binary, too large, not readable) is still a file.
 */
export async function entryAt(path: string): Promise<boolean> {
  try {
    await readFile({ path });
    return true;
  } catch (reason) {
    return !isMissingFile(reason);
  }
}

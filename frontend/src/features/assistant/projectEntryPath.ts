import { checkProjectPath } from "../../api/files";
import { joinProjectPath, type JoinOptions } from "./joinProjectPath";

/**
 * The tool call's `path` joined to the project root, once the disk has shown
 * that it stays inside the project: the joining goes by the text alone, and a
 * link inside the project may lead anywhere. Null when either check refuses it.
 */
export async function projectEntryPath(projectRoot: string, path: string, options: JoinOptions = {}): Promise<string | null> {
  const joined = joinProjectPath(projectRoot, path, options);
  if (joined === null) return null;
  try {
    await checkProjectPath({ projectRoot, path: joined });
    return joined;
  } catch {
    return null;
  }
}

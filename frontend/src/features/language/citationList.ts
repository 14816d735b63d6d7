// The citation keys the cite completion offers. The completion is registered once per page, while
// the bibliography belongs to the workspace of the moment: the workspace hands its list over here.
import type { BibEntry } from "../../api/types";

let citations: readonly BibEntry[] = [];

/** Replaces the whole list. */
export function setCitationList(entries: readonly BibEntry[]): void {
  citations = entries;
}

export function citationList(): readonly BibEntry[] {
  return citations;
}

import type { ListFormPackage } from "./types";

/** A list-form record for test fixtures: empty fields unless given. */
export function listRecord(part: Partial<ListFormPackage>): ListFormPackage {
  return { deps: [], macros: [], envs: [], keys: {}, args: [], ...part };
}

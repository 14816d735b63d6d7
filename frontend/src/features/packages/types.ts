/** A package the record loads; `if` names the option (or "option=value") it depends on. */
export interface DepEntry {
  name: string;
  if?: string;
}

export interface ArgSpec {
  /** Bracket pairs of the arguments: "{}" mandatory, "[]" optional, "()" and "<>" other delimiters. */
  format: string;
  /** Inserted text with placeholders; commands without the backslash, environments after `\begin{name}`. */
  snippet: string;
  keys?: string[];
  keyPos?: number;
}

export interface MacroEntry {
  name: string;
  arg?: ArgSpec;
  unusual?: boolean;
  if?: string;
  detail?: string;
  doc?: string;
}

export interface EnvEntry {
  name: string;
  arg?: ArgSpec;
  unusual?: boolean;
  if?: string;
}

export interface ListFormPackage {
  deps: DepEntry[];
  macros: MacroEntry[];
  envs: EnvEntry[];
  keys: Record<string, string[]>;
  args: string[];
}

/** The older layout two records keep: signatures as keys, nothing for the indexes. */
export interface MapFormPackage {
  includes: Record<string, string[]>;
  macros: Record<string, { name?: string; snippet: string }>;
  envs: Record<string, { name?: string; snippet: string }>;
  options: string[];
  keyvals: string[][];
}

export type PackageData = ListFormPackage | MapFormPackage;

export interface DocEntry {
  signature: string;
  description: string;
}

export interface IndexEntry {
  signature: string;
  packageName: string;
  detail?: string;
  doc?: string;
}

export interface DocMarkdown {
  markdown: string;
}

/** Everything the documentation lookups read, built once from the data files. */
export interface PackageDocs {
  packageData: ReadonlyMap<string, PackageData>;
  macroIndex: ReadonlyMap<string, readonly IndexEntry[]>;
  environmentIndex: ReadonlyMap<string, readonly IndexEntry[]>;
  commandDocs: ReadonlyMap<string, DocEntry>;
  environmentDocs: ReadonlyMap<string, DocEntry>;
}

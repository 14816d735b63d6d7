export type {
  ArgSpec,
  DepEntry,
  DocEntry,
  DocMarkdown,
  EnvEntry,
  IndexEntry,
  ListFormPackage,
  MacroEntry,
  MapFormPackage,
  PackageData,
  PackageDocs,
} from "./types";
export { loadPackageDocs, loadedPackageDocs } from "./loadPackageDocs";
export { docLookupOf, packageDocLookup, type PackageDocLookup } from "./docLookup";
export { buildPackageDocs } from "./buildIndexes";
export { snippetToSignature } from "./snippetToSignature";
export { activePackages } from "./activePackages";
export { lookupCommandDoc, lookupEnvironmentDoc } from "./lookupDoc";
export { formatEnvironmentEntry, formatMacroEntry } from "./formatEntry";

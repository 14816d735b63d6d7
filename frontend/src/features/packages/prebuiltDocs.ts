import type { DocEntry, IndexEntry, PackageData, PackageDocs } from "./types";

/**
 * The package data with its indexes as the front end's build writes them: every map as its list
 * of entries, in the map's order, so that loading it is one JSON parse and a map per list.
 */
export interface PrebuiltPackageDocs {
  packageData: [string, PackageData][];
  macroIndex: [string, IndexEntry[]][];
  environmentIndex: [string, IndexEntry[]][];
  commandDocs: [string, DocEntry][];
  environmentDocs: [string, DocEntry][];
}

export function prebuiltFromDocs(docs: PackageDocs): PrebuiltPackageDocs {
  const entries = <T>(map: ReadonlyMap<string, T>) => [...map] as [string, T][];
  return {
    packageData: entries(docs.packageData),
    macroIndex: entries(docs.macroIndex) as [string, IndexEntry[]][],
    environmentIndex: entries(docs.environmentIndex) as [string, IndexEntry[]][],
    commandDocs: entries(docs.commandDocs),
    environmentDocs: entries(docs.environmentDocs),
  };
}

export function docsFromPrebuilt(prebuilt: PrebuiltPackageDocs): PackageDocs {
  return {
    packageData: new Map(prebuilt.packageData),
    macroIndex: new Map(prebuilt.macroIndex),
    environmentIndex: new Map(prebuilt.environmentIndex),
    commandDocs: new Map(prebuilt.commandDocs),
    environmentDocs: new Map(prebuilt.environmentDocs),
  };
}

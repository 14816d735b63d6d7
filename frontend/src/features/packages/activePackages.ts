import type { ListFormPackage, PackageData } from "./types";

const DOCUMENT_CLASS = /\\documentclass(?:\[.*?\])?\{(\w+)\}/g;
const USE_PACKAGE = /\\usepackage(?:\[.*?\])?\{([^}]+)\}/g;

/**
 * The records a file brings in: its class, its packages, the kernel, and the direct dependencies of
 * those (one level, whatever the options). Commented-out lines count too: reading TeX's comment rules
 * here would cost more than the rare wrong preference is worth.
 */
export function activePackages(text: string, packageData: ReadonlyMap<string, PackageData>): Set<string> {
  const names = new Set<string>();
  for (const match of text.matchAll(DOCUMENT_CLASS)) names.add(`class-${match[1]}`);
  for (const match of text.matchAll(USE_PACKAGE)) {
    for (const part of match[1].split(",")) names.add(part.trim());
  }
  names.add("latex-document");
  for (const name of [...names]) {
    const deps = (packageData.get(name) as Partial<ListFormPackage> | undefined)?.deps;
    if (!Array.isArray(deps)) continue;
    for (const dep of deps) names.add(dep.name);
  }
  return names;
}

// The bundled data with its indexes, made when the front end is built (vite/packageDocsPlugin.ts).
// Its own module so that it loads as one chunk of its own, on first use.
import prebuilt from "virtual:prebuilt-package-docs";
import type { PrebuiltPackageDocs } from "./prebuiltDocs";

export const prebuiltPackageDocs = prebuilt as PrebuiltPackageDocs;

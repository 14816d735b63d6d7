// The BibTeX entries of the project's .bib files, for citation completion.
import { createStore, type StoreApi } from "zustand/vanilla";
import { findBibFiles, parseBibtex } from "../../api/bibtex";
import type { BibEntry } from "../../api/types";

export interface BibliographyState {
  projectRoot: string | null;
  bibFiles: string[];
  /** The entries of all files, in file order, then entry order. */
  citations: BibEntry[];
  /** Sets the folder and scans it; a null folder keeps the lists as they are. */
  setProjectRoot(projectRoot: string | null): Promise<void>;
  rescan(): Promise<void>;
}

export type BibliographyStore = StoreApi<BibliographyState>;

export function createBibliographyStore(): BibliographyStore {
  // Scans overlap (a .bib written twice in quick succession) and answer in any order: once a later
  // scan has found the files, an earlier one sets nothing, or an older file's entries would stay
  // until the next change. A later scan whose file search failed leaves the earlier one to finish.
  let scansStarted = 0;
  let newestListed = 0;
  return createStore<BibliographyState>()((set, get) => ({
    projectRoot: null,
    bibFiles: [],
    citations: [],

    async setProjectRoot(projectRoot) {
      if (projectRoot === get().projectRoot) return;
      set({ projectRoot });
      await get().rescan();
    },

    async rescan() {
      const { projectRoot } = get();
      if (projectRoot === null) return;
      const scan = ++scansStarted;
      let bibFiles: string[];
      try {
        bibFiles = await findBibFiles({ projectRoot });
      } catch (error) {
        console.error("Failed to scan bib files:", error);
        return;
      }
      // A scan of a folder that is no longer open must not overwrite the lists of the new one.
      const stillLatest = () => scan >= newestListed && get().projectRoot === projectRoot;
      if (!stillLatest()) return;
      newestListed = scan;
      set({ bibFiles });
      const citations: BibEntry[] = [];
      for (const path of bibFiles) {
        try {
          citations.push(...(await parseBibtex({ path })));
        } catch (error) {
          console.error(`Failed to parse ${path}:`, error);
        }
      }
      if (stillLatest()) set({ citations });
    },
  }));
}

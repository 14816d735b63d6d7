import { useCallback, useEffect, useRef, useState } from "react";
import { detectAllTexlive } from "../api/texlive";
import { loadAppConfig } from "../api/config";
import type { AppConfig, TexLiveInfo } from "../api/types";
import { addRecentProject } from "../features/workspace";
import { saveSettings } from "../lib/settingsQueue";
import { DEFAULT_AGENT_MODEL } from "./defaults";

export interface WorkspaceSettings {
  recentProjects: string[];
  texLiveInstalls: TexLiveInfo[];
  texlivePath: string | null;
  model: string;
  /** True once detection found no installation: the install dialog opens. */
  noTexLiveFound: boolean;
  addRecentProject: (path: string) => void;
  selectTexLive: (path: string) => void;
  selectModel: (model: string) => void;
  refreshTexLive: () => Promise<void>;
  setTexLiveInstalls: (installs: TexLiveInfo[]) => void;
  /** Saves the settings with the workspace's current values and `change` on top. */
  save: (change?: Partial<AppConfig>) => void;
}

/**
 * The settings the workspace keeps: recent projects, the TeX Live installation
 * in use and the assistant's model. Loaded once at start; every change is
 * saved load-merge-save through the one settings queue, so the account fields
 * and everything else on disk are carried through.
 */
export function useWorkspaceSettings(): WorkspaceSettings {
  const [recentProjects, setRecentProjects] = useState<string[]>([]);
  const [texLiveInstalls, setTexLiveInstalls] = useState<TexLiveInfo[]>([]);
  const [texlivePath, setTexlivePath] = useState<string | null>(null);
  const [model, setModel] = useState(DEFAULT_AGENT_MODEL);
  const [noTexLiveFound, setNoTexLiveFound] = useState(false);

  // The values a save writes are the latest ones, whenever the save runs.
  const current = useRef({ recentProjects, texlivePath, snapshot: null as AppConfig | null });
  current.current.recentProjects = recentProjects;
  current.current.texlivePath = texlivePath;

  const save = useCallback((change: Partial<AppConfig> = {}) => {
    void saveSettings((loaded) => {
      const { snapshot } = current.current;
      const record: AppConfig = {
        ...loaded,
        texlive_path: current.current.texlivePath,
        theme: snapshot?.theme ?? "dark",
        recent_projects: current.current.recentProjects,
        ...change,
      };
      current.current.snapshot = record;
      return record;
    }).catch(() => {});
  }, []);

  useEffect(() => {
    let live = true;
    // A TeX Live folder named in the settings wins over the first one detected,
    // whichever answer comes first.
    let settingsPath: string | null | undefined;
    void loadAppConfig()
      .then((config) => {
        if (!live) return;
        current.current.snapshot = config;
        settingsPath = config.texlive_path;
        setRecentProjects(config.recent_projects);
        if (config.texlive_path) setTexlivePath(config.texlive_path);
        if (config.preferred_model) setModel(config.preferred_model);
      })
      .catch(() => {});
    void detectAllTexlive()
      .then((installs) => {
        if (!live) return;
        setTexLiveInstalls(installs);
        const first = installs[0]?.path;
        if (!first) {
          setNoTexLiveFound(true);
          return;
        }
        if (!settingsPath) setTexlivePath((path) => path ?? first);
      })
      .catch(() => {});
    return () => {
      live = false;
    };
  }, []);

  const addRecent = useCallback(
    (path: string) => {
      const list = addRecentProject(current.current.recentProjects, path);
      current.current.recentProjects = list;
      setRecentProjects(list);
      save({ recent_projects: list });
    },
    [save],
  );

  const selectTexLive = useCallback(
    (path: string) => {
      current.current.texlivePath = path;
      setTexlivePath(path);
      save({ texlive_path: path });
    },
    [save],
  );

  const selectModel = useCallback(
    (id: string) => {
      setModel(id);
      save({ preferred_model: id });
    },
    [save],
  );

  const refreshTexLive = useCallback(async () => {
    try {
      setTexLiveInstalls(await detectAllTexlive());
    } catch {
      // Detection failures leave the list as it was.
    }
  }, []);

  return {
    recentProjects,
    texLiveInstalls,
    texlivePath,
    model,
    noTexLiveFound,
    addRecentProject: addRecent,
    selectTexLive,
    selectModel,
    refreshTexLive,
    setTexLiveInstalls,
    save,
  };
}

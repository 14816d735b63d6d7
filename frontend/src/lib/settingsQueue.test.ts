import { beforeEach, describe, expect, it, vi } from "vitest";
import type { AppConfig } from "../api/types";

// A stand-in for the settings file: loads copy it, saves replace it, and both
// take a little while, so unqueued saves would interleave.
let file: AppConfig;
let failNextLoad = false;
vi.mock("../api/config", () => ({
  loadAppConfig: vi.fn(async () => {
    await new Promise((resolve) => setTimeout(resolve, 5));
    if (failNextLoad) {
      failNextLoad = false;
      throw "Failed to read config: denied";
    }
    return structuredClone(file);
  }),
  saveAppConfig: vi.fn(async ({ config }: { config: AppConfig }) => {
    await new Promise((resolve) => setTimeout(resolve, 5));
    file = structuredClone(config);
    return null;
  }),
}));

const { saveSettings } = await import("./settingsQueue");

const defaults: AppConfig = {
  texlive_path: null,
  theme: "dark",
  recent_projects: [],
  auth_token: null,
  user_name: null,
  user_email: null,
  user_image: null,
  preferred_model: null,
};

describe("saveSettings", () => {
  beforeEach(() => {
    file = structuredClone(defaults);
    failNextLoad = false;
  });

  it("keeps both of two saves started together", async () => {
    await Promise.all([
      saveSettings({ texlive_path: "/opt/texlive/2024/bin/x86_64-linux" }),
      saveSettings((loaded) => ({ ...loaded, recent_projects: ["/home/u/paper", ...loaded.recent_projects] })),
    ]);
    expect(file).toEqual({
      ...defaults,
      texlive_path: "/opt/texlive/2024/bin/x86_64-linux",
      recent_projects: ["/home/u/paper"],
    });
  });

  it("merges over the record on disk, keeping the other fields", async () => {
    file = { ...defaults, theme: "light", preferred_model: "m1", recent_projects: ["/a"] };
    const saved = await saveSettings({ auth_token: "t", user_name: "Ada" });
    expect(saved).toEqual({ ...defaults, theme: "light", preferred_model: "m1", recent_projects: ["/a"], auth_token: "t", user_name: "Ada" });
    expect(file).toEqual(saved);
  });

  it("rejects with the back end's text and lets the next save run", async () => {
    failNextLoad = true;
    const first = saveSettings({ user_name: "lost" });
    const second = saveSettings({ user_email: "a@b.c" });
    await expect(first).rejects.toBe("Failed to read config: denied");
    await expect(second).resolves.toMatchObject({ user_email: "a@b.c", user_name: null });
    expect(file.user_email).toBe("a@b.c");
  });
});

import type { FakeChannel } from "../../testing/fakeChannel";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { FileEntry, InstallEvent, TexLiveInfo } from "../../api/types";
import { formatFolderOf, installTargetPath, readProgress } from "./installProgress";

const backEnd = vi.hoisted(() => ({
  installTexlive: vi.fn(),
  detectAllTexlive: vi.fn(),
  readDirectory: vi.fn(),
  channels: [] as FakeChannel[],
}));
vi.mock("../../api/texlive", () => ({ installTexlive: backEnd.installTexlive, detectAllTexlive: backEnd.detectAllTexlive }));
vi.mock("../../api/files", () => ({ readDirectory: backEnd.readDirectory }));
vi.mock("../../api/shell", async () => (await import("../../testing/fakeChannel")).fakeShell(backEnd.channels));

const { createTexLiveInstallStore, COMPLETION_POLL_MS } = await import("./installStore");

const HOME_BIN = "/home/u/texlive/2025/bin/x86_64-linux";
const install = (path: string): TexLiveInfo => ({ found: true, path, engines: ["pdflatex"], version: null });
const fmt: FileEntry = { name: "pdflatex.fmt", path: "x", is_dir: false, children: null };

describe("readProgress", () => {
  it.each<[string, boolean, object]>([
    ["Downloading TeX Live installer...", false, { phase: "Downloading...", entries: [], logText: true }],
    ["Download complete.", false, { phase: "Extracting...", entries: ["Download complete.", "Step 2/4 \u2014 Extracting installer..."], logText: false }],
    ["Extracting installer...", false, { phase: "Extracting...", entries: [], logText: true }],
    [
      "Extraction complete.",
      false,
      { phase: "Installing packages...", entries: ["Extraction complete.", "Step 3/4 \u2014 Installing packages (this may take several minutes)..."], logText: false },
    ],
    ["Running TeX Live installer (this may take several minutes)...", false, { phase: "Installing packages...", logText: false }],
    ["Installing [012/275, time/used: 0:00:05] amsmath ...", false, { phase: "Installing packages (12/275)...", logText: true }],
    ["some installer line", false, { phase: undefined, entries: [], logText: true, finalising: false }],
    ["running mktexlsr /home/u/texlive/2025/texmf-dist", false, { phase: "Finalizing...", entries: ["Step 4/4 \u2014 Finalizing installation..."], finalising: true }],
    ["running fmtutil-sys", true, { phase: undefined, entries: [], finalising: false }],
  ])("%s (finalising already: %s)", (text, finalising, expected) => {
    expect(readProgress(text, finalising)).toMatchObject(expected);
  });
});

describe("the installation probed by the completion poll", () => {
  it.each<[string, (string | null)[], string | null]>([
    ["the install target, though another is listed first", ["/usr/local/texlive/2022/bin/x86_64-linux", HOME_BIN], HOME_BIN],
    ["none while the target is not detected yet", ["/usr/bin", null], null],
    ["an older year under the home folder is not the target", ["/home/u/texlive/2024/bin/x86_64-linux"], null],
  ])("%s", (_case, paths, expected) => {
    expect(installTargetPath(paths)).toBe(expected);
  });
  it("looks at the format folder of that installation", () => {
    expect(formatFolderOf(HOME_BIN)).toBe("/home/u/texlive/2025/texmf-var/web2c/pdftex");
  });
});

function startStore() {
  const hooks = { onStarted: vi.fn(), onInstalled: vi.fn(), onInstallsDetected: vi.fn() };
  const store = createTexLiveInstallStore(hooks);
  const send = (...events: InstallEvent[]) => events.forEach((event) => backEnd.channels.at(-1)!.onmessage(event));
  const messages = () => store.getState().installLogs.map((entry) => `${entry.type}: ${entry.message}`);
  return { store, hooks, send, messages };
}

beforeEach(() => {
  vi.useRealTimers();
  vi.clearAllMocks();
  backEnd.channels.length = 0;
  backEnd.installTexlive.mockResolvedValue(null);
});

describe("an installation run", () => {
  it("logs the four steps and ends on Finished", async () => {
    const { store, hooks, send, messages } = startStore();
    backEnd.detectAllTexlive.mockResolvedValue([install(HOME_BIN)]);
    await store.getState().startInstall();
    expect(hooks.onStarted).toHaveBeenCalledTimes(1);
    await store.getState().startInstall();
    expect(backEnd.installTexlive).toHaveBeenCalledTimes(1);

    send(
      { type: "Progress", message: "Downloading TeX Live installer..." },
      { type: "Progress", message: "Download complete." },
      { type: "Progress", message: "" },
      { type: "Finished", success: true, texlive_path: HOME_BIN },
      { type: "Progress", message: "late line" },
    );
    expect(messages()).toEqual([
      "info: Step 1/4 \u2014 Downloading TeX Live installer...",
      "info: Downloading TeX Live installer...",
      "info: Download complete.",
      "info: Step 2/4 \u2014 Extracting installer...",
      "info: TeX Live installed successfully! Ready to compile.",
    ]);
    expect(store.getState()).toMatchObject({ isInstalling: false, installPhase: null, dialogOpen: false });
    expect(hooks.onInstalled).toHaveBeenCalledWith(HOME_BIN);
  });

  it.each<[string, InstallEvent | "rejected", string]>([
    ["a failed installer", { type: "Finished", success: false, texlive_path: null }, "error: TeX Live installation failed. Check the output above for details."],
    ["an error", { type: "Error", message: "Download failed: 404" }, "error: Download failed: 404"],
    ["an error without a text", { type: "Error", message: "" }, "error: Installation error"],
    ["a refused start", "rejected", "error: Failed to start installation: Could not determine home directory"],
  ])("ends with %s, the offer open again", async (_case, outcome, last) => {
    const { store, hooks, send, messages } = startStore();
    store.getState().openDialog();
    if (outcome === "rejected") backEnd.installTexlive.mockRejectedValueOnce("Could not determine home directory");
    await store.getState().startInstall();
    if (outcome !== "rejected") send(outcome);
    expect(messages().at(-1)).toBe(last);
    expect(store.getState()).toMatchObject({ isInstalling: false, installPhase: null, dialogOpen: true });
    expect(hooks.onInstalled).not.toHaveBeenCalled();
  });

  it("polls once finalising starts, and succeeds when the target's format file appears", async () => {
    vi.useFakeTimers();
    const { store, hooks, send, messages } = startStore();
    backEnd.detectAllTexlive.mockResolvedValue([install("/usr/local/texlive/2022/bin/x86_64-linux"), install(HOME_BIN)]);
    backEnd.readDirectory.mockResolvedValueOnce([]).mockResolvedValue([fmt]);
    await store.getState().startInstall();

    send({ type: "Progress", message: "running mktexlsr ..." }, { type: "Progress", message: "running updmap ..." });
    expect(messages().filter((line) => line.includes("Step 4/4"))).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(COMPLETION_POLL_MS);
    expect(backEnd.readDirectory).toHaveBeenLastCalledWith({ path: "/home/u/texlive/2025/texmf-var/web2c/pdftex" });
    expect(store.getState().isInstalling).toBe(true);
    expect(hooks.onInstallsDetected).toHaveBeenCalled();

    await vi.advanceTimersByTimeAsync(COMPLETION_POLL_MS);
    expect(hooks.onInstalled).toHaveBeenCalledWith(HOME_BIN);
    send({ type: "Finished", success: false, texlive_path: null });
    expect(messages().at(-1)).toBe("info: TeX Live installed successfully! Ready to compile.");

    const reads = backEnd.readDirectory.mock.calls.length;
    await vi.advanceTimersByTimeAsync(COMPLETION_POLL_MS * 3);
    expect(backEnd.readDirectory.mock.calls.length).toBe(reads);
  });
});

import { beforeEach, describe, expect, it, vi } from "vitest";
import type { DownloadEvent } from "../../api/updater";

const shell = vi.hoisted(() => ({
  check: vi.fn(),
  download: vi.fn(),
  restart: vi.fn(),
}));
vi.mock("../../api/updater", () => ({ checkForUpdate: shell.check, downloadAndInstallUpdate: shell.download }));
vi.mock("../../api/shell", () => ({ restartApp: shell.restart }));

const { createUpdaterStore } = await import("./updaterStore");
const update = { id: 1, currentVersion: "0.5.0", version: "0.6.0", date: null, body: null };

beforeEach(() => {
  vi.clearAllMocks();
  vi.spyOn(console, "warn").mockImplementation(() => {});
  vi.spyOn(console, "error").mockImplementation(() => {});
});

describe("checkForUpdate", () => {
  it.each([
    ["an update found", () => shell.check.mockResolvedValueOnce(update), { status: "update-available", version: "0.6.0" }],
    ["none found", () => shell.check.mockResolvedValueOnce(null), { status: "idle", version: null }],
    ["an endpoint that cannot be reached", () => shell.check.mockRejectedValueOnce("The update endpoint could not be read"), { status: "idle" }],
  ])("%s", async (_case, arrange, expected) => {
    arrange();
    const store = createUpdaterStore();
    await store.getState().checkForUpdate();
    expect(store.getState()).toMatchObject(expected);
  });
});

describe("downloadAndInstall", () => {
  async function offered() {
    shell.check.mockResolvedValueOnce(update);
    const store = createUpdaterStore();
    await store.getState().checkForUpdate();
    return store;
  }

  it("does nothing without a found update", async () => {
    const store = createUpdaterStore();
    await store.getState().downloadAndInstall();
    expect(shell.download).not.toHaveBeenCalled();
  });

  it.each<[string, DownloadEvent[], number[]]>([
    [
      "a length: whole percent",
      [{ event: "Started", data: { contentLength: 1024 } }, { event: "Progress", data: { chunkLength: 512 } }, { event: "Progress", data: { chunkLength: 5 } }],
      [50, 50],
    ],
    ["no length: 0 until Finished", [{ event: "Started", data: { contentLength: null } }, { event: "Progress", data: { chunkLength: 512 } }, { event: "Finished" }], [0, 100]],
  ])("shows progress with %s, then ready", async (_case, events, shown) => {
    const store = await offered();
    const seen: number[] = [];
    shell.download.mockImplementationOnce(async (_update: unknown, onEvent: (event: DownloadEvent) => void) => {
      for (const event of events) {
        onEvent(event);
        if (event.event !== "Started") seen.push(store.getState().progress);
      }
    });
    await store.getState().downloadAndInstall();
    expect(seen).toEqual(shown);
    expect(store.getState().status).toBe("ready");
  });

  it("offers the update again after a failed download", async () => {
    const store = await offered();
    shell.download.mockRejectedValueOnce("The update package's signature is not valid: x");
    await store.getState().downloadAndInstall();
    expect(store.getState()).toMatchObject({ status: "update-available", version: "0.6.0" });
  });
});

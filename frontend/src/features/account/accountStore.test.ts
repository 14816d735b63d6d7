import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { AppConfig, SessionUser } from "../../api/types";

// The settings file, the session service and the shell, as the store sees them.
let settings: AppConfig;
const defaults: AppConfig = {
  texlive_path: "/opt/texlive/2024/bin/x86_64-linux",
  theme: "dark",
  recent_projects: ["/home/u/thesis"],
  auth_token: null,
  user_name: null,
  user_email: null,
  user_image: null,
  preferred_model: "model-a",
};
const ada: SessionUser = { name: "Ada", email: "ada@example.org", image: "https://img.example/ada.png" };

const config = vi.hoisted(() => ({ loadAppConfig: vi.fn(), saveAppConfig: vi.fn() }));
const auth = vi.hoisted(() => ({ verifySession: vi.fn(), pollAuthToken: vi.fn(), signOut: vi.fn() }));
const shell = vi.hoisted(() => ({ openUrl: vi.fn() }));
const service = vi.hoisted(() => ({ getServiceUrl: vi.fn() }));
const events = vi.hoisted(() => ({
  handlers: new Map<string, (payload: unknown) => void>(),
  unlistened: [] as string[],
  onAppEvent: vi.fn(),
}));
vi.mock("../../api/config", () => config);
vi.mock("../../api/auth", () => auth);
vi.mock("../../api/shell", () => shell);
vi.mock("../../api/service", () => service);
vi.mock("../../api/events", () => ({ onAppEvent: events.onAppEvent }));

const { createAccountStore, POLL_INTERVAL_MS, POLL_LIFETIME_MS } = await import("./accountStore");
const { saveSettings } = await import("../../lib/settingsQueue");
const { beginFirstAppConfigRead } = await import("./firstAppConfig");
type Store = ReturnType<typeof createAccountStore>;

const codes = ["11111111-1111-4111-8111-111111111111", "22222222-2222-4222-8222-222222222222"];
const pageFor = (code: string) => `https://svc.example/auth/desktop-login?code=${code}`;

beforeEach(() => {
  vi.useFakeTimers();
  settings = structuredClone(defaults);
  config.loadAppConfig.mockReset().mockImplementation(async () => structuredClone(settings));
  config.saveAppConfig.mockReset().mockImplementation(async ({ config: saved }: { config: AppConfig }) => {
    settings = structuredClone(saved);
    return null;
  });
  auth.verifySession.mockReset().mockImplementation(async ({ token }: { token: string }) => {
    if (token.startsWith("good")) return ada;
    throw "Session invalid (status 401): expired";
  });
  auth.pollAuthToken.mockReset().mockResolvedValue(null);
  auth.signOut.mockReset().mockImplementation(async () => {
    settings = { ...settings, auth_token: null, user_name: null, user_email: null, user_image: null };
    return null;
  });
  shell.openUrl.mockReset().mockResolvedValue(undefined);
  service.getServiceUrl.mockReset().mockResolvedValue("https://svc.example");
  events.handlers.clear();
  events.unlistened.length = 0;
  events.onAppEvent.mockReset().mockImplementation(async (event: string, handler: (payload: unknown) => void) => {
    events.handlers.set(event, handler);
    return async () => void events.unlistened.push(event);
  });
  let next = 0;
  vi.spyOn(crypto, "randomUUID").mockImplementation(() => codes[next++] as ReturnType<typeof crypto.randomUUID>);
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const settle = () => vi.advanceTimersByTimeAsync(0);

async function started(stored: Partial<AppConfig> = {}): Promise<Store> {
  settings = { ...settings, ...stored };
  const store = createAccountStore();
  await store.getState().start();
  await settle();
  return store;
}

const polledCodes = () => auth.pollAuthToken.mock.calls.map(([args]) => (args as { code: string }).code);

describe("start", () => {
  it.each<[string, () => void, string, SessionUser | null]>([
    ["a stored token the service accepts", () => (settings.auth_token = "good-1"), "authenticated", ada],
    ["a stored token the service rejects", () => (settings.auth_token = "bad-1"), "unauthenticated", null],
    ["no settings file (defaults, no token)", () => {}, "unauthenticated", null],
    ["an empty stored token", () => (settings.auth_token = ""), "unauthenticated", null],
    ["unreadable settings", () => config.loadAppConfig.mockRejectedValue("Failed to parse config: x"), "unauthenticated", null],
    [
      "a verified user that cannot be stored",
      () => {
        settings.auth_token = "good-1";
        config.saveAppConfig.mockRejectedValue("Failed to write config: full");
      },
      "unauthenticated",
      null,
    ],
  ])("with %s ends %s", async (_case, arrange, authState, userInfo) => {
    arrange();
    const before = structuredClone(settings);
    const store = createAccountStore();
    expect(store.getState().authState).toBe("loading");
    await store.getState().start();
    await settle();
    expect(store.getState()).toMatchObject({ authState, userInfo });
    if (authState === "unauthenticated") expect(settings).toEqual(before);
  });

  it("stores the verified user and keeps every other setting", async () => {
    await started({ auth_token: "good-1" });
    expect(settings).toEqual({
      ...defaults,
      auth_token: "good-1",
      user_name: "Ada",
      user_email: "ada@example.org",
      user_image: "https://img.example/ada.png",
    });
  });

  it("applies nothing when the gate goes away before the settings load", async () => {
    let finishLoad!: (value: AppConfig) => void;
    config.loadAppConfig.mockImplementation(() => new Promise((resolve) => (finishLoad = resolve)));
    const store = createAccountStore();
    const starting = store.getState().start();
    store.getState().dispose();
    finishLoad({ ...defaults, auth_token: "good-1" });
    await starting;
    await settle();
    expect(store.getState().authState).toBe("loading");
    expect(auth.verifySession).not.toHaveBeenCalled();
  });
});

describe("the settings read begun before the first render", () => {
  it("is what the first start checks, once; a later start reads the settings again", async () => {
    settings.auth_token = "good-1";
    beginFirstAppConfigRead();
    beginFirstAppConfigRead();
    expect(config.loadAppConfig).toHaveBeenCalledTimes(1);
    // Changed after the early read: the first start must not see it, the next one must.
    settings.auth_token = null;
    const first = createAccountStore();
    await first.getState().start();
    await settle();
    expect(first.getState().authState).toBe("authenticated");

    settings.auth_token = null;
    const second = createAccountStore();
    await second.getState().start();
    await settle();
    expect(second.getState().authState).toBe("unauthenticated");
  });

  it("ends on the sign-in screen when it fails", async () => {
    config.loadAppConfig.mockRejectedValueOnce("Failed to parse config: x");
    beginFirstAppConfigRead();
    const store = createAccountStore();
    await store.getState().start();
    await settle();
    expect(store.getState().authState).toBe("unauthenticated");
  });
});

describe("the first screen, when the early read's answer is in before the start", () => {
  // The start is not awaited: what it sets in its own call is what the first commit shows.
  it.each([
    { stored: null, fails: false, atOnce: "unauthenticated", after: "unauthenticated" },
    { stored: "good-1", fails: false, atOnce: "loading", after: "authenticated" },
    { stored: "bad-1", fails: false, atOnce: "loading", after: "unauthenticated" },
    { stored: null, fails: true, atOnce: "unauthenticated", after: "unauthenticated" },
  ])("token $stored, read fails $fails: $atOnce at once, then $after", async ({ stored, fails, atOnce, after }) => {
    settings.auth_token = stored;
    if (fails) config.loadAppConfig.mockRejectedValueOnce("Failed to parse config: x");
    await beginFirstAppConfigRead();
    const store = createAccountStore();
    const starting = store.getState().start();
    expect(store.getState().authState).toBe(atOnce);
    expect(config.loadAppConfig).toHaveBeenCalledTimes(1); // the start asked for nothing more
    await starting;
    await settle();
    expect(store.getState().authState).toBe(after);
  });

  it("waits for an answer that is not in yet", async () => {
    let finishLoad!: (config: AppConfig) => void;
    config.loadAppConfig.mockImplementationOnce(() => new Promise<AppConfig>((resolve) => (finishLoad = resolve)));
    void beginFirstAppConfigRead();
    const store = createAccountStore();
    const starting = store.getState().start();
    expect(store.getState().authState).toBe("loading");
    finishLoad({ ...defaults });
    await starting;
    expect(store.getState().authState).toBe("unauthenticated");
  });
});

describe("openLogin", () => {
  it("opens the sign-in page and polls its code every 2 s, first 2 s after opening", async () => {
    const store = await started();
    await store.getState().openLogin();
    expect(shell.openUrl).toHaveBeenCalledWith(pageFor(codes[0]));
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS - 1);
    expect(auth.pollAuthToken).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(polledCodes()).toEqual([codes[0]]);
    await vi.advanceTimersByTimeAsync(2 * POLL_INTERVAL_MS);
    expect(polledCodes()).toEqual([codes[0], codes[0], codes[0]]);
  });

  it("keeps polling through empty answers and failures, then signs in with the token", async () => {
    auth.pollAuthToken
      .mockResolvedValueOnce(null)
      .mockResolvedValueOnce("")
      .mockRejectedValueOnce("Network error: refused")
      .mockResolvedValueOnce("good-2");
    const store = await started();
    const seen: string[] = [];
    store.subscribe((s) => seen.push(s.authState));
    await store.getState().openLogin();
    await vi.advanceTimersByTimeAsync(4 * POLL_INTERVAL_MS);
    expect(store.getState()).toMatchObject({ authState: "authenticated", userInfo: ada });
    expect(seen).toContain("loading");
    expect(settings.auth_token).toBe("good-2");
    await vi.advanceTimersByTimeAsync(5 * POLL_INTERVAL_MS);
    expect(auth.pollAuthToken).toHaveBeenCalledTimes(4);
  });

  it("ends on the sign-in screen when the polled token fails verification", async () => {
    auth.pollAuthToken.mockResolvedValue("bad-2");
    const store = await started();
    await store.getState().openLogin();
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS);
    expect(store.getState().authState).toBe("unauthenticated");
    expect(settings).toEqual(defaults);
  });

  it("verifies once when overlapping ticks both bring a token", async () => {
    const answers: Array<(token: string) => void> = [];
    auth.pollAuthToken.mockImplementation(() => new Promise((resolve) => answers.push(resolve)));
    const store = await started();
    await store.getState().openLogin();
    await vi.advanceTimersByTimeAsync(2 * POLL_INTERVAL_MS);
    expect(answers).toHaveLength(2);
    answers[0]("good-3");
    answers[1]("good-3");
    await settle();
    expect(auth.verifySession).toHaveBeenCalledTimes(1);
    expect(store.getState().authState).toBe("authenticated");
  });

  it("a second press polls only the new code", async () => {
    const store = await started();
    await store.getState().openLogin();
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS);
    await store.getState().openLogin();
    expect(shell.openUrl).toHaveBeenLastCalledWith(pageFor(codes[1]));
    await vi.advanceTimersByTimeAsync(3 * POLL_INTERVAL_MS);
    expect(polledCodes()).toEqual([codes[0], codes[1], codes[1], codes[1]]);
  });

  it("does not poll when the browser cannot be opened", async () => {
    shell.openUrl.mockRejectedValue("Not allowed to open the URL");
    const store = await started();
    await store.getState().openLogin();
    await vi.advanceTimersByTimeAsync(3 * POLL_INTERVAL_MS);
    expect(auth.pollAuthToken).not.toHaveBeenCalled();
    expect(store.getState().authState).toBe("unauthenticated");
  });

  it("stops polling silently 300 s after the attempt started", async () => {
    const store = await started();
    await store.getState().openLogin();
    await vi.advanceTimersByTimeAsync(POLL_LIFETIME_MS);
    const calls = auth.pollAuthToken.mock.calls.length;
    // The tick that falls on the 300 s mark itself may or may not run.
    expect(calls).toBeGreaterThanOrEqual(POLL_LIFETIME_MS / POLL_INTERVAL_MS - 1);
    expect(calls).toBeLessThanOrEqual(POLL_LIFETIME_MS / POLL_INTERVAL_MS);
    await vi.advanceTimersByTimeAsync(10 * POLL_INTERVAL_MS);
    expect(auth.pollAuthToken).toHaveBeenCalledTimes(calls);
    expect(store.getState().authState).toBe("unauthenticated");
  });

  it("a second press restarts the 300 s", async () => {
    const store = await started();
    await store.getState().openLogin();
    await vi.advanceTimersByTimeAsync(POLL_LIFETIME_MS - 10 * POLL_INTERVAL_MS);
    await store.getState().openLogin();
    await vi.advanceTimersByTimeAsync(20 * POLL_INTERVAL_MS);
    expect(polledCodes().at(-1)).toBe(codes[1]);
    expect(polledCodes().filter((code) => code === codes[1])).toHaveLength(20);
  });
});

describe("callback links", () => {
  const link = (token: string) => `lumeno://auth/callback?token=${token}`;
  const deliver = (event: "deep-link-url" | "deep-link://new-url", payload: string | string[]) =>
    events.handlers.get(event)?.(payload);

  it.each<[string, "deep-link-url" | "deep-link://new-url", string | string[]]>([
    ["a single link", "deep-link-url", link("good-4")],
    ["a list holding the link", "deep-link://new-url", ["lumeno://other", link("good-4")]],
  ])("while polling, %s stops the poll and signs in", async (_case, event, payload) => {
    const store = await started();
    await store.getState().openLogin();
    deliver(event, payload);
    expect(store.getState().authState).toBe("loading");
    await settle();
    expect(store.getState()).toMatchObject({ authState: "authenticated", userInfo: ada });
    expect(auth.verifySession).toHaveBeenLastCalledWith({ token: "good-4" });
    await vi.advanceTimersByTimeAsync(5 * POLL_INTERVAL_MS);
    expect(auth.pollAuthToken).not.toHaveBeenCalled();
  });

  it.each([
    ["no token", "lumeno://auth/callback"],
    ["no auth/callback", "lumeno://auth/other?token=good-4"],
    ["not a URL", "auth/callback?token=good-4 %%"],
  ])("a link with %s changes nothing and polling goes on", async (_case, url) => {
    const store = await started();
    await store.getState().openLogin();
    deliver("deep-link-url", url);
    await settle();
    expect(store.getState().authState).toBe("unauthenticated");
    expect(auth.verifySession).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS);
    expect(auth.pollAuthToken).toHaveBeenCalledTimes(1);
  });

  it.each<[string, (store: Store) => Promise<void>, string]>([
    ["before any sign-in attempt", async () => {}, "unauthenticated"],
    [
      "after the attempt's 300 s",
      async (store) => {
        await store.getState().openLogin();
        await vi.advanceTimersByTimeAsync(POLL_LIFETIME_MS);
      },
      "unauthenticated",
    ],
    [
      "while signed in",
      async (store) => {
        auth.pollAuthToken.mockResolvedValue("good-5");
        await store.getState().openLogin();
        await vi.advanceTimersByTimeAsync(POLL_INTERVAL_MS);
      },
      "authenticated",
    ],
  ])("a valid link is ignored %s", async (_case, arrange, authState) => {
    const store = await started();
    await arrange(store);
    const verifications = auth.verifySession.mock.calls.length;
    deliver("deep-link-url", link("good-4"));
    await settle();
    expect(auth.verifySession).toHaveBeenCalledTimes(verifications);
    expect(store.getState().authState).toBe(authState);
  });

  it("stops listening and polling when disposed", async () => {
    const store = await started();
    await store.getState().openLogin();
    store.getState().dispose();
    await settle();
    expect(events.unlistened.sort()).toEqual(["deep-link-url", "deep-link://new-url"]);
    await vi.advanceTimersByTimeAsync(5 * POLL_INTERVAL_MS);
    expect(auth.pollAuthToken).not.toHaveBeenCalled();
  });
});

describe("signOut and refreshAccount", () => {
  it("signs out through the back end", async () => {
    const store = await started({ auth_token: "good-1" });
    await store.getState().signOut();
    expect(store.getState()).toMatchObject({ authState: "unauthenticated", userInfo: null });
    expect(settings).toEqual(defaults);
  });

  it("a failed sign-out changes nothing", async () => {
    auth.signOut.mockRejectedValue("Failed to write config: denied");
    const store = await started({ auth_token: "good-1" });
    await store.getState().signOut();
    expect(store.getState()).toMatchObject({ authState: "authenticated", userInfo: ada });
  });

  it.each<[string, () => void, string, SessionUser | null]>([
    ["the token still valid", () => {}, "authenticated", { ...ada, name: "Ada L." }],
    ["the token now rejected", () => (settings.auth_token = "bad-1"), "unauthenticated", null],
    ["the token gone from the settings", () => (settings.auth_token = null), "authenticated", ada],
    ["unreadable settings", () => config.loadAppConfig.mockRejectedValue("Failed to read config: x"), "authenticated", ada],
  ])("refreshing with %s", async (_case, arrange, authState, userInfo) => {
    const store = await started({ auth_token: "good-1" });
    auth.verifySession.mockImplementation(async ({ token }: { token: string }) => {
      if (token.startsWith("good")) return { ...ada, name: "Ada L." };
      throw "Session invalid (status 401): revoked";
    });
    arrange();
    await store.getState().refreshAccount();
    await settle();
    expect(store.getState()).toMatchObject({ authState, userInfo });
  });

  it("a settings save under way when the user signs out does not store the token again", async () => {
    const store = await started({ auth_token: "good-1" });
    // The workspace saves a choice: its record is loaded, the write still in flight.
    let finishWrite: () => void = () => {};
    config.saveAppConfig.mockImplementationOnce(async ({ config: saved }: { config: AppConfig }) => {
      await new Promise<void>((resolve) => (finishWrite = resolve));
      settings = structuredClone(saved);
      return null;
    });
    const saving = saveSettings({ preferred_model: "model-b" });
    await settle();
    const signingOut = store.getState().signOut();
    await settle();
    finishWrite();
    await Promise.all([saving, signingOut]);
    expect(settings).toMatchObject({ auth_token: null, user_name: null, preferred_model: "model-b" });
    expect(store.getState()).toMatchObject({ authState: "unauthenticated", userInfo: null });
  });

  it.each(["after the sign-out", "while the back end signs out"])(
    "a refresh whose check answers %s does not sign the user back in",
    async (when) => {
      const store = await started({ auth_token: "good-1" });
      let answer: (user: SessionUser) => void = () => {};
      auth.verifySession.mockImplementation(() => new Promise<SessionUser>((resolve) => (answer = resolve)));
      const refreshing = store.getState().refreshAccount();
      await settle();
      const signingOut = store.getState().signOut();
      if (when === "after the sign-out") await signingOut;
      answer(ada);
      await Promise.all([refreshing, signingOut]);
      await settle();
      expect(store.getState()).toMatchObject({ authState: "unauthenticated", userInfo: null });
      expect(settings.auth_token).toBeNull();
    },
  );
});

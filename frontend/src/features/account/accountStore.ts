// The account behind the sign-in gate: checks the stored token at start, signs
// in through the browser with a one-time code the back end polls for, accepts
// a token from a callback link while an attempt is pending, and signs out.
// Account failures are silent by design: every one ends on the sign-in screen
// or leaves the state as it was.
import { createStore, type StoreApi } from "zustand/vanilla";
import { pollAuthToken, signOut as signOutCall, verifySession } from "../../api/auth";
import { loadAppConfig } from "../../api/config";
import { onAppEvent } from "../../api/events";
import { getServiceUrl } from "../../api/service";
import { openUrl } from "../../api/shell";
import type { SessionUser } from "../../api/types";
import { inSettingsQueue, saveSettings } from "../../lib/settingsQueue";
import { takeFirstAppConfig } from "./firstAppConfig";
import { callbackToken, signInPageUrl } from "./signInLinks";

export type AuthState = "loading" | "unauthenticated" | "authenticated";

export interface AccountState {
  authState: AuthState;
  userInfo: SessionUser | null;
  openLogin: () => Promise<void>;
  signOut: () => Promise<void>;
  refreshAccount: () => Promise<void>;
  /** Loads the settings, checks a stored token and starts listening for callback links. Call once. */
  start: () => Promise<void>;
  /** Handles one link of the program's scheme. */
  handleLink: (link: string) => void;
  /** Stops the poll and the listeners; nothing that finishes later changes the state. */
  dispose: () => void;
}

export type AccountStore = StoreApi<AccountState>;

export const POLL_INTERVAL_MS = 2000;
export const POLL_LIFETIME_MS = 300_000;

/** One sign-in attempt's polling. */
interface Poll {
  interval: ReturnType<typeof setInterval>;
  expiry: ReturnType<typeof setTimeout>;
}

export function createAccountStore(): AccountStore {
  let poll: Poll | null = null;
  let disposed = false;
  // Counts sign-outs: a check of a token begun before the latest one must
  // neither store that token again nor sign the user back in.
  let signOuts = 0;
  const unlisteners: Array<() => void> = [];

  const store = createStore<AccountState>()((set) => {
    const update = (partial: Partial<AccountState>) => {
      if (!disposed) set(partial);
    };

    const stopPoll = () => {
      if (!poll) return;
      clearInterval(poll.interval);
      clearTimeout(poll.expiry);
      poll = null;
    };

    const verify = async (token: string) => {
      const signOutsBefore = signOuts;
      const signedOutMeanwhile = () => signOuts !== signOutsBefore;
      try {
        const user = await verifySession({ token });
        if (signedOutMeanwhile()) return;
        update({ userInfo: user });
        await saveSettings({
          auth_token: token,
          user_name: user.name,
          user_email: user.email,
          user_image: user.image,
        });
        if (signedOutMeanwhile()) return;
        update({ authState: "authenticated" });
      } catch {
        if (signedOutMeanwhile()) return;
        // The stored settings stay as they were: a stored token is tried again at the next start.
        update({ authState: "unauthenticated", userInfo: null });
      }
    };

    const acceptToken = (token: string) => {
      stopPoll();
      update({ authState: "loading" });
      void verify(token);
    };

    const startPoll = (code: string) => {
      const attempt: Poll = {
        interval: setInterval(async () => {
          let token: string | null;
          try {
            token = await pollAuthToken({ code });
          } catch {
            return; // tried again at the next tick
          }
          // Ticks overlap when the service is slow: only the first token of a
          // still-running attempt counts; the attempt may have been replaced,
          // expired or answered by a link meanwhile.
          if (token && poll === attempt) acceptToken(token);
        }, POLL_INTERVAL_MS),
        expiry: setTimeout(() => {
          if (poll === attempt) stopPoll();
        }, POLL_LIFETIME_MS),
      };
      poll = attempt;
    };

    const listen = <E extends "deep-link-url" | "deep-link://new-url">(
      event: E,
      handler: Parameters<typeof onAppEvent<E>>[1],
    ) => {
      onAppEvent(event, handler).then(
        (unlisten) => {
          const stop = () => void unlisten().catch(() => undefined);
          if (disposed) stop();
          else unlisteners.push(stop);
        },
        (reason) => console.warn(`Could not listen to ${event}:`, reason),
      );
    };

    return {
      authState: "loading",
      userInfo: null,

      start: async () => {
        listen("deep-link-url", (link) => store.getState().handleLink(link));
        listen("deep-link://new-url", (links) => links.forEach((link) => store.getState().handleLink(link)));
        // Settings already in decide the first screen in this call, so the
        // commit that starts the store can show it without a spinner's frame.
        const first = takeFirstAppConfig();
        let token: string | null;
        if ("now" in first) {
          token = first.now?.auth_token ?? null;
        } else {
          try {
            token = (await first.later).auth_token;
          } catch {
            token = null;
          }
        }
        if (disposed) return;
        if (token) await verify(token);
        else update({ authState: "unauthenticated" });
      },

      openLogin: async () => {
        const code = crypto.randomUUID();
        try {
          await openUrl(signInPageUrl(await getServiceUrl(), code));
        } catch {
          return;
        }
        if (disposed) return;
        stopPoll();
        startPoll(code);
      },

      handleLink: (link) => {
        if (!poll) return; // no sign-in attempt of ours is pending
        const token = callbackToken(link);
        if (token) acceptToken(token);
      },

      signOut: async () => {
        // Counted as soon as asked for, so a check that ends while the back
        // end clears the account does not write its token back.
        signOuts += 1;
        try {
          // Queued with the settings saves: one that loaded the record before
          // the account was cleared would write the token back.
          await inSettingsQueue(() => signOutCall());
        } catch {
          return;
        }
        update({ userInfo: null, authState: "unauthenticated" });
      },

      refreshAccount: async () => {
        let token: string | null;
        try {
          token = (await loadAppConfig()).auth_token;
        } catch {
          return;
        }
        if (token) await verify(token);
      },

      dispose: () => {
        disposed = true;
        stopPoll();
        unlisteners.splice(0).forEach((unlisten) => unlisten());
      },
    };
  });
  return store;
}

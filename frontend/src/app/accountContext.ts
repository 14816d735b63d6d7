import { createContext, useContext } from "react";
import type { SessionUser } from "../api/types";
import type { UpdaterStore } from "../features/updates";

/** What the sign-in gate hands to the workspace while someone is signed in. */
export interface AccountContextValue {
  userInfo: SessionUser | null;
  signOut: () => Promise<void>;
  refreshAccount: () => Promise<void>;
  updater: UpdaterStore;
}

export const AccountContext = createContext<AccountContextValue | null>(null);

/** The signed-in account; only the workspace inside the gate asks for it. */
export function useAccount(): AccountContextValue {
  const account = useContext(AccountContext);
  if (!account) throw new Error("useAccount is used outside the sign-in gate");
  return account;
}

import { LoaderCircle } from "lucide-react";
import { useLayoutEffect, useMemo, useState, type ReactNode } from "react";
import { useStore } from "zustand";
import { createAccountStore, SignInScreen, type AccountStore } from "../features/account";
import { createUpdaterStore, type UpdaterStore } from "../features/updates";
import { markScreenPainted } from "../lib/startupMark";
import { AccountContext, type AccountContextValue } from "./accountContext";

export { useAccount, type AccountContextValue } from "./accountContext";

interface GateStores {
  account: AccountStore;
  updater: UpdaterStore;
}

/**
 * Shows the sign-in screen or, while someone is signed in, the workspace.
 * The stores are made in the effect so that a mount that is torn down again
 * (React's development double mount) disposes its own and leaves no poll or
 * listener behind.
 */
export function AuthGate({ children }: { children: ReactNode | ((account: AccountContextValue) => ReactNode) }) {
  const [stores, setStores] = useState<GateStores | null>(null);

  // Before the browser paints: a start that already holds the settings
  // decides the first screen in this commit, with no spinner's frame first.
  useLayoutEffect(() => {
    const account = createAccountStore();
    const updater = createUpdaterStore();
    setStores({ account, updater });
    void account.getState().start();
    void updater.getState().checkForUpdate();
    return () => account.getState().dispose();
  }, []);

  if (!stores) return <Spinner />;
  return <SignedInOrNot stores={stores}>{children}</SignedInOrNot>;
}

function SignedInOrNot({
  stores,
  children,
}: {
  stores: GateStores;
  children: ReactNode | ((account: AccountContextValue) => ReactNode);
}) {
  const { authState, userInfo, openLogin, signOut, refreshAccount } = useStore(stores.account);
  const account = useMemo(
    () => ({ userInfo, signOut, refreshAccount, updater: stores.updater }),
    [userInfo, signOut, refreshAccount, stores.updater],
  );

  // Before the browser can paint the commit: the mark's frames are then the screen's own.
  useLayoutEffect(() => {
    if (authState === "unauthenticated") markScreenPainted("sign-in screen");
  }, [authState]);

  if (authState === "loading") return <Spinner />;
  if (authState === "unauthenticated") return <SignInScreen onSignIn={() => void openLogin()} />;
  return (
    <AccountContext.Provider value={account}>
      {typeof children === "function" ? children(account) : children}
    </AccountContext.Provider>
  );
}

function Spinner() {
  return (
    <div className="flex h-full w-full items-center justify-center">
      <LoaderCircle className="size-5 animate-spin text-muted-foreground" />
    </div>
  );
}

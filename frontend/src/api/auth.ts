// One call function per back-end command of this area.
import { call, type CommandArgs } from "./commands";

export const verifySession = (args: CommandArgs<"verify_session">) => call("verify_session", args);
export const pollAuthToken = (args: CommandArgs<"poll_auth_token">) => call("poll_auth_token", args);
export const signOut = () => call("sign_out", {});

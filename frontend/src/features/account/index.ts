export { createAccountStore } from "./accountStore";
export { beginFirstAppConfigRead } from "./firstAppConfig";
export type { AccountState, AccountStore, AuthState } from "./accountStore";
export { BrandHeading } from "./BrandHeading";
export { ProductMark } from "./ProductMark";
export { ScreenGlow } from "./ScreenGlow";
export { SignInScreen } from "./SignInScreen";

// The product web service's base address. The back end owns the setting (the
// same address its sign-in commands use), so the page asks for it rather than
// keeping a copy of its own.
import { invoke } from "../bridge";

/** The service's origin, e.g. "https://lumeno.app", without a trailing slash. */
export function getServiceUrl(): Promise<string> {
  return invoke<string>("plugin:app|service_url");
}

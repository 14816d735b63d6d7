// The two addresses of a browser sign-in: the page the browser opens, and the
// link of the program's own scheme that may bring the token back.

/** The sign-in page for one attempt's code. */
export function signInPageUrl(serviceUrl: string, code: string): string {
  return `${serviceUrl}/auth/desktop-login?code=${encodeURIComponent(code)}`;
}

/**
 * The token carried by a sign-in callback link (lumeno://auth/callback?token=...),
 * or null for any other link, a malformed one, or one without a token.
 */
export function callbackToken(link: string): string | null {
  if (!link.includes("auth/callback")) return null;
  let url: URL;
  try {
    url = new URL(link);
  } catch {
    return null;
  }
  if (url.protocol !== "lumeno:" || url.host !== "auth" || url.pathname !== "/callback") return null;
  return url.searchParams.get("token") || null;
}

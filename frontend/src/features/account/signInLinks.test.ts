import { describe, expect, it } from "vitest";
import { callbackToken, signInPageUrl } from "./signInLinks";

describe("signInPageUrl", () => {
  it.each([
    ["https://lumeno.app", "0b6f7a4e-1c2d-4e5f-8a9b-0c1d2e3f4a5b", "https://lumeno.app/auth/desktop-login?code=0b6f7a4e-1c2d-4e5f-8a9b-0c1d2e3f4a5b"],
    ["http://127.0.0.1:8080", "a b&c=d", "http://127.0.0.1:8080/auth/desktop-login?code=a%20b%26c%3Dd"],
  ])("%s with code %s", (base, code, expected) => {
    expect(signInPageUrl(base, code)).toBe(expected);
  });
});

describe("callbackToken", () => {
  it.each([
    ["lumeno://auth/callback?token=abc", "abc"],
    ["lumeno://auth/callback?state=1&token=a%2Bb%3D", "a+b="],
    ["lumeno://auth/callback?token=abc#frag", "abc"],
  ])("takes the token of %s", (link, token) => {
    expect(callbackToken(link)).toBe(token);
  });

  it.each([
    ["no auth/callback in the text", "lumeno://auth/login?token=abc"],
    ["no token", "lumeno://auth/callback"],
    ["an empty token", "lumeno://auth/callback?token="],
    ["another scheme", "https://auth/callback?token=abc"],
    ["another host", "lumeno://evil/auth/callback?token=abc"],
    ["a longer path", "lumeno://auth/callback/extra?token=abc"],
    ["the path without a host", "lumeno:auth/callback?token=abc"],
    ["not a URL", "auth/callback?token=abc"],
    ["an empty text", ""],
  ])("ignores a link with %s", (_case, link) => {
    expect(callbackToken(link)).toBeNull();
  });
});

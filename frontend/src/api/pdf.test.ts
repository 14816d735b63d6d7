import { describe, expect, it, vi } from "vitest";
import { pdfUrl } from "./pdf";

vi.mock("./commands", () => ({ call: vi.fn() }));

describe("pdfUrl", () => {
  it.each([
    ["/home/u/p/.lumeno/build/main.pdf", "/__pdf?path=%2Fhome%2Fu%2Fp%2F.lumeno%2Fbuild%2Fmain.pdf"],
    ["/a b/c+d&e=f#g?.pdf", "/__pdf?path=%2Fa%20b%2Fc%2Bd%26e%3Df%23g%3F.pdf"],
    ["/Résumé/100%.pdf", "/__pdf?path=%2FR%C3%A9sum%C3%A9%2F100%25.pdf"],
  ])("%s", (path, url) => {
    expect(pdfUrl(path)).toBe(url);
  });
});

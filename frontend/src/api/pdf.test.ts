import { afterEach, describe, expect, it, vi } from "vitest";
import { fetchPdfPart, fetchPdfTail, pdfUrl } from "./pdf";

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

describe("fetchPdfPart", () => {
  afterEach(() => vi.unstubAllGlobals());

  function answering(status: number, body: string, headers: Record<string, string> = {}) {
    const fetch = vi.fn(async () => new Response(status === 416 ? null : body, { status, headers }));
    vi.stubGlobal("fetch", fetch);
    return fetch;
  }

  it("asks for the range, of the version held", async () => {
    const fetch = answering(206, "abc", { "Content-Range": "bytes 10-12/100", ETag: '"1-64-2"' });
    const part = await fetchPdfPart({ path: "/p/main.pdf", begin: 10, end: 13, version: '"1-64-2"' });
    expect(fetch).toHaveBeenCalledWith("/__pdf?path=%2Fp%2Fmain.pdf", {
      cache: "no-store",
      headers: { Range: "bytes=10-12", "If-Match": '"1-64-2"' },
    });
    expect(part).toEqual({ bytes: new TextEncoder().encode("abc"), begin: 10, total: 100, version: '"1-64-2"' });
  });

  it("asks for any version before one is known", async () => {
    const fetch = answering(206, "a", { "Content-Range": "bytes 0-0/5" });
    await fetchPdfPart({ path: "/main.pdf", begin: 0, end: 1 });
    expect(fetch).toHaveBeenCalledWith("/__pdf?path=%2Fmain.pdf", { cache: "no-store", headers: { Range: "bytes=0-0" } });
  });

  it("takes a whole file given instead of a part", async () => {
    answering(200, "%PDF-1.5", { ETag: '"v"' });
    const part = await fetchPdfPart({ path: "/main.pdf", begin: 0, end: 65536 });
    expect({ begin: part.begin, total: part.total, length: part.bytes.length }).toEqual({ begin: 0, total: 8, length: 8 });
  });

  it("asks for the end of the file, and learns where it starts", async () => {
    const fetch = answering(206, "%%EOF", { "Content-Range": "bytes 995-999/1000", ETag: '"v"' });
    const tail = await fetchPdfTail({ path: "/main.pdf", length: 5 });
    expect(fetch).toHaveBeenCalledWith("/__pdf?path=%2Fmain.pdf", { cache: "no-store", headers: { Range: "bytes=-5" } });
    expect({ begin: tail.begin, total: tail.total, version: tail.version }).toEqual({ begin: 995, total: 1000, version: '"v"' });
  });

  it.each([
    [412, "PDF changed: /main.pdf", {}, "PDF changed: /main.pdf"],
    [404, "PDF not found: /main.pdf", {}, "PDF not found: /main.pdf"],
    [500, "Failed to read PDF: Is a directory (os error 21)", {}, "Failed to read PDF: Is a directory (os error 21)"],
    [206, "abc", { "Content-Range": "bytes 0-2/*" }, new Error("A part of the PDF without its length")],
    [206, "abc", {}, new Error("A part of the PDF without its length")],
  ])("refuses an answer %i (%s)", async (status, body, headers, refusal) => {
    answering(status, body, headers);
    await expect(fetchPdfPart({ path: "/main.pdf", begin: 0, end: 3 })).rejects.toEqual(refusal);
  });
});

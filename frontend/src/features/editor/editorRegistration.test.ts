import { describe, expect, it, vi } from "vitest";
import type { Monaco } from "./monaco";

const language = vi.hoisted(() => ({ registerLanguageProviders: vi.fn(), preloadTypesetterNearFormulas: vi.fn() }));
vi.mock("../language", () => language);

const { registerOncePerPage } = await import("./editorRegistration");

describe("registerOncePerPage", () => {
  it("registers the languages at the first mount only", () => {
    const languages = { register: vi.fn(), setMonarchTokensProvider: vi.fn(), setLanguageConfiguration: vi.fn() };
    const monaco = { languages } as unknown as Monaco;
    registerOncePerPage(monaco);
    registerOncePerPage(monaco);
    expect(languages.register.mock.calls.map(([language]) => language.id)).toEqual(["latex", "bibtex"]);
    expect(languages.setMonarchTokensProvider.mock.calls.map(([id]) => id)).toEqual(["latex", "bibtex"]);
    expect(languages.setLanguageConfiguration.mock.calls.map(([id]) => id)).toEqual(["latex", "bibtex"]);
    expect(language.registerLanguageProviders).toHaveBeenCalledTimes(1);
    expect(language.preloadTypesetterNearFormulas).toHaveBeenCalledTimes(1);
  });
});

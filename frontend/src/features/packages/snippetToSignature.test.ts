import { describe, expect, it } from "vitest";
import { snippetToSignature } from "./snippetToSignature";

describe("snippetToSignature", () => {
  it.each([
    ["binom{${1:above}}{${2:below}}", "\\binom{{above}}{{below}}"],
    ["allowdisplaybreaks[${1:value}]", "\\allowdisplaybreaks[{value}]"],
    ["DeclareAcronym{${1:id}}{${2:properties%keyvals}}", "\\DeclareAcronym{{id}}{{properties}}"],
    ["foo{${1}}", "\\foo{{…}}"],
    ["foo $1 and $0", "\\foo {…} and {…}"],
    ["foo{${1|a,b|}}", "\\foo{${1|a,b|}}"],
    ["\\already{${1:x}}", "\\already{{x}}"],
    ["foo{${1:}}", "\\foo{{}}"],
    ["includegraphics[${1:options%keyvals}]{${2:imagefile}}", "\\includegraphics[{options}]{{imagefile}}"],
  ])("%s gives %s", (snippet, signature) => {
    expect(snippetToSignature(snippet)).toBe(signature);
  });
});

import { describe, expect, it } from "vitest";
import { editedText } from "./editText";

describe("editedText", () => {
  it.each([
    ["appends on a line of its own", "abc", "", "x", "abc\nx\n"],
    ["appends without a second line feed", "abc\n", "", "x", "abc\nx\n"],
    ["appends to an empty text", "", "", "x", "x\n"],
    ["keeps CR LF when appending", "a\r\nb", "", "x", "a\r\nb\nx\n"],
    ["replaces only the first occurrence", "a b a", "a", "c", "c b a"],
    ["writes dollar signs as sent", "title", "title", "$& $$ $1 $'", "$& $$ $1 $'"],
    ["finds LF text in a CR LF file and writes CR LF throughout", "a\r\nb\r\nc", "a\nb", "x\ny", "x\r\ny\r\nc"],
    ["turns a mixed file into CR LF", "a\r\nb\nc", "c", "d", "a\r\nb\r\nd"],
    ["matches CR LF in the old string against an LF file", "a\nb", "a\r\nb", "z", "z"],
  ])("%s", (_, current, oldString, newString, expected) => {
    expect(editedText(current, oldString, newString)).toEqual({ ok: true, text: expected });
  });

  it("reports text that is not there", () => {
    expect(editedText("abc", "zzz", "y")).toEqual({ ok: false, reason: "not-found" });
  });
});

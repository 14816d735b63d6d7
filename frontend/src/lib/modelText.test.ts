import { describe, expect, it } from "vitest";
import { modelText } from "./modelText";

function fakeModel(text: string) {
  const model = {
    version: 1,
    text,
    reads: 0,
    getVersionId: () => model.version,
    getValue: () => {
      model.reads += 1;
      return model.text;
    },
    edit(next: string) {
      model.text = next;
      model.version += 1;
    },
  };
  return model;
}

describe("modelText", () => {
  it("reads a version once and reads again after an edit", () => {
    const model = fakeModel("a");
    expect([modelText(model), modelText(model)]).toEqual(["a", "a"]);
    model.edit("ab");
    expect([modelText(model), modelText(model)]).toEqual(["ab", "ab"]);
    expect(model.reads).toBe(2);
  });

  it("keeps each model's text apart", () => {
    const [first, second] = [fakeModel("one"), fakeModel("two")];
    expect([modelText(first), modelText(second), modelText(first)]).toEqual(["one", "two", "one"]);
  });
});

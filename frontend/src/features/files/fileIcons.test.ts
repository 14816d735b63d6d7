import { File, FileCode, FileText, Image } from "lucide-react";
import { describe, expect, it } from "vitest";
import { fileIconForName } from "./fileIcons";

describe("fileIconForName", () => {
  it.each([
    ["main.tex", FileText, "text-accent"],
    ["style.STY", FileText, "text-accent"],
    ["paper.cls", FileText, "text-accent"],
    ["refs.bib", FileText, "text-amber-500"],
    ["fig.PNG", Image, "text-emerald-500"],
    ["photo.jpeg", Image, "text-emerald-500"],
    ["logo.svg", Image, "text-emerald-500"],
    ["main.pdf", Image, "text-red-500"],
    ["data.json", FileCode, "text-muted-foreground"],
    ["notes.txt", File, "text-muted-foreground"],
    ["tex", File, "text-muted-foreground"],
    ["constructor", File, "text-muted-foreground"],
  ])("%s", (name, icon, colorClass) => {
    expect(fileIconForName(name)).toEqual({ Icon: icon, colorClass });
  });
});

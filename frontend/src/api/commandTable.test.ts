// The page's command table against the back end's: every command the back end
// answers, with the argument keys its row reads, in the order it reads them.
import { readFileSync, readdirSync, statSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";
import { COMMAND_ARGUMENTS } from "./commandArguments";

const SOURCES = join(__dirname, "../../../src");

function sourceFiles(folder: string): string[] {
  return readdirSync(folder).flatMap((name) => {
    const path = join(folder, name);
    if (statSync(path).isDirectory()) return sourceFiles(path);
    return name.endsWith(".cpp") ? [path] : [];
  });
}

// Each row is `make_command("name", body, inputs...)`; its arguments are the
// `Arg<T>{"key"}` inputs up to the next row.
function backEndCommandTable(): Record<string, string[]> {
  const table: Record<string, string[]> = {};
  for (const file of sourceFiles(SOURCES)) {
    const rows = readFileSync(file, "utf8").split("make_command(").slice(1);
    for (const row of rows) {
      const name = /^\s*"([a-z_]+)"/.exec(row)?.[1];
      if (name === undefined) continue;
      table[name] = [...row.matchAll(/Arg<.*?>\{"(\w+)"\}/g)].map((match) => match[1]);
    }
  }
  return table;
}

describe("the command table", () => {
  it("names the back end's commands with their argument keys in reading order", () => {
    const backEnd = backEndCommandTable();
    expect(Object.keys(backEnd)).toHaveLength(41);
    const sorted = (table: Record<string, readonly string[]>) =>
      Object.fromEntries(Object.entries(table).sort(([a], [b]) => a.localeCompare(b)));
    expect(sorted(COMMAND_ARGUMENTS)).toEqual(sorted(backEnd));
  });
});

#!/usr/bin/env python3
"""Builds the editor's package data (frontend/data/packages/*.json) from the TeX Live installed here.

Every record is loaded in LuaLaTeX with a probe that attributes each control sequence getting a meaning
to the file that was being read (hashdiff.lua); the .sty/.cls sources then give argument patterns,
options and keys, and unicode-math's table gives the symbols. Records whose package cannot be loaded
in LuaLaTeX are read from their sources alone, and the rows in input/overlay.json are laid over the
result last. Run it after installing the TeX Live packages named in input/texlive-packages.txt:

    python3 tools/package-data/generate.py
"""

import concurrent.futures
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
INPUT = HERE / "input"
REPO = HERE.parent.parent
OUT = REPO / "frontend" / "data" / "packages"
DOCS_OUT = REPO / "frontend" / "data" / "docs"

# Packages that only work under XeTeX: their sources are read, nothing is loaded.
XETEX_ONLY = {"xeCJK", "xeCJKfntef", "xepersian", "bidi", "xltxtra"}
MAP_FORM = {"class-yathesis", "secsty"}
NAME_RE = re.compile(r"^[A-Za-z]+$")
ENV_RE = re.compile(r"^[A-Za-z]+\*?$")


def kpsewhich(name):
    result = subprocess.run(["kpsewhich", name], capture_output=True, text=True)
    path = result.stdout.strip()
    return Path(path) if path else None


def record_file(record):
    if record.startswith("class-"):
        return record[len("class-"):] + ".cls"
    return record + ".sty"


def record_of_file(file_name):
    if file_name.endswith(".cls"):
        return "class-" + file_name[:-4]
    if file_name.endswith(".sty"):
        return file_name[:-4]
    return None


# ---------------------------------------------------------------- running the probe

PROBE = r"""\directlua{dofile("%(lua)s") hashdiff.target = "%(target)s"}
\AddToHook{file/before}{\directlua{hashdiff.push("\luaescapestring{\CurrentFile}")}}
\AddToHook{file/after}{\directlua{hashdiff.pop()}}
%(preamble)s
\begin{document}
\directlua{hashdiff.dump("probe.tsv")}
\end{document}
"""


def probe_preamble(record):
    if record.startswith("class-"):
        return "\\documentclass{%s}" % record[len("class-"):]
    return "\\documentclass{article}\n\\usepackage{%s}" % record


class Probe:
    """What one LuaLaTeX run attributed to each file."""

    def __init__(self, ok, defs, redefs, children, log_tail, errors=0):
        self.ok = ok
        self.errors = errors  # TeX errors the run went on through (a missing font, no shell escape)
        self.defs = defs  # file -> {name: kind}
        self.redefs = redefs  # set of names the target file redefined
        self.children = children  # parent file -> [child files] in load order
        self.log_tail = log_tail

    def descendants_sources(self, file_name):
        """The file and the non-package files it read (code, definition and configuration files)."""
        result, todo = [], [file_name]
        while todo:
            current = todo.pop()
            result.append(current)
            for child in self.children.get(current, []):
                if not child.endswith((".sty", ".cls")):
                    todo.append(child)
        return result


def run_probe(record, target, preamble):
    # PKGDATA_CACHE names a folder keeping each successful run, so a second pass redoes only the failures.
    cache = Path(os.environ["PKGDATA_CACHE"]) / (record + ".tsv") if os.environ.get("PKGDATA_CACHE") else None
    if cache and cache.exists():
        return parse_probe(cache.read_text(errors="replace"), "")
    with tempfile.TemporaryDirectory(prefix="pkgdata-") as work:
        (Path(work) / "probe.tex").write_text(
            PROBE % {"lua": str(HERE / "hashdiff.lua"), "target": target, "preamble": preamble})
        try:
            subprocess.run(["lualatex", "-interaction=batchmode", "probe.tex"],
                           cwd=work, capture_output=True, timeout=1200)
        except subprocess.TimeoutExpired:
            return Probe(False, {}, set(), {}, "timeout")
        tsv = Path(work) / "probe.tsv"
        log = (Path(work) / "probe.log").read_text(errors="replace") if (Path(work) / "probe.log").exists() else ""
        if not tsv.exists():
            return Probe(False, {}, set(), {}, log[-600:])
        errors = len(re.findall(r"^! ", log, re.M))
        text = tsv.read_text(errors="replace") + "errors\t%d\n" % errors
        if cache:
            cache.parent.mkdir(parents=True, exist_ok=True)
            cache.write_text(text)
        return parse_probe(text, log)


def parse_probe(text, log):
    defs, redefs, children, errors = {}, set(), {}, 0
    for line in text.splitlines():
        parts = line.split("\t")
        if parts[0] == "def" and len(parts) == 4:
            defs.setdefault(parts[1], {})[parts[2]] = parts[3]
        elif parts[0] == "redef" and len(parts) == 3:
            redefs.add(parts[2])
        elif parts[0] == "child" and len(parts) == 3:
            children.setdefault(parts[1], []).append(parts[2])
        elif parts[0] == "errors" and len(parts) == 2:
            errors = int(parts[1])
    return Probe(True, defs, redefs, children, log[-600:], errors)


# ---------------------------------------------------------------- reading the sources

def strip_comments(text):
    return re.sub(r"(?<!\\)%.*", "", text)


def balanced(text, start):
    """The text inside the braces opening at text[start] and the index after the closing brace."""
    depth = 0
    for i in range(start, len(text)):
        c = text[i]
        if c == "\\":
            continue
        if c == "{" and (i == 0 or text[i - 1] != "\\"):
            depth += 1
        elif c == "}" and text[i - 1] != "\\":
            depth -= 1
            if depth == 0:
                return text[start + 1:i], i + 1
    return text[start + 1:], len(text)


def xparse_format(spec):
    """Argument pattern of an xparse/ltcmd argument list."""
    out, i = [], 0
    spec = re.sub(r"\s+", "", spec)
    while i < len(spec):
        c = spec[i]
        i += 1
        if c in "+!":
            continue
        if c in "mgv":
            out.append("{}")
        elif c in "G":
            i = skip_group(spec, i)
            out.append("{}")
        elif c == "o":
            out.append("[]")
        elif c == "O":
            i = skip_group(spec, i)
            out.append("[]")
        elif c in "dDrR":
            left, right = spec[i:i + 1], spec[i + 1:i + 2]
            i += 2
            if c in "DR":
                i = skip_group(spec, i)
            out.append(left + right)
        elif c in "st":
            if c == "t":
                i += 1
        elif c in "eE":
            i = skip_group(spec, i)
            if c == "E":
                i = skip_group(spec, i)
        elif c == ">":
            i = skip_group(spec, i)
        elif c == "b":
            pass
    return "".join(out)


def latex_format(count, first_optional):
    """Argument pattern of a \\newcommand-style declaration: [n] arguments, the first optional with a default."""
    return ("[]" + "{}" * (count - 1)) if (first_optional and count) else "{}" * count


def skip_group(spec, i):
    if i < len(spec) and spec[i] == "{":
        return balanced(spec, i)[1]
    return i + 1


LATEX_CMD = re.compile(
    r"\\(newcommand|renewcommand|providecommand|DeclareRobustCommand)\*?\s*\{?\s*\\([A-Za-z]+)\s*\}?"
    r"\s*(?:\[\s*(\d)\s*\])?\s*(\[)?")
DOC_CMD = re.compile(
    r"\\(?:New|Renew|Provide|Declare)(?:Expandable)?DocumentCommand\s*\{?\s*\\([A-Za-z]+)\s*\}?\s*(?=\{)")
LATEX_ENV = re.compile(r"\\(newenvironment|renewenvironment)\*?\s*\{([A-Za-z]+\*?)\}\s*(?:\[\s*(\d)\s*\])?\s*(\[)?")
DOC_ENV = re.compile(r"\\(?:New|Renew|Provide|Declare)DocumentEnvironment\s*\{([A-Za-z]+\*?)\}\s*(?=\{)")
PLAIN_DEF = re.compile(r"\\(?:long\s*\\|protected\s*\\|outer\s*\\)*[gex]?def\s*\\([A-Za-z]+)((?:#\d)*)\s*\{")
OTHER_DECL = re.compile(
    r"\\(?:DeclareMathOperator\*?|DeclareMathSymbol|DeclareMathAccent|DeclareMathDelimiter|DeclareMathRadical|"
    r"DeclareTextSymbol|DeclareTextCommand|DeclareTextAccent|DeclareTextCompositeCommand|DeclareTextCommandDefault|"
    r"DeclareTextSymbolDefault|DeclareSymbolFontAlphabet|DeclareMathAlphabet|DeclareOldFontCommand|"
    r"DeclareTextFontCommand|DeclareCiteCommand\*?|DeclareMultiCiteCommand|newlength|newsavebox|newtheorem)\s*\{?\s*\\([A-Za-z]+)")
OPTION_DECL = re.compile(r"\\(DeclareOption|DeclareOptionX|DeclareVoidOption|DeclareBoolOption|"
                         r"DeclareComplementaryOption|DeclareStringOption)\s*(?:\[[^\]]*\])?\s*\{([A-Za-z][\w\-]*)\}")
KEY_DECL = re.compile(r"\\define@(key|boolkey|choicekey|cmdkey)\*?\+?\s*(?:\[[^\]]*\])?\s*\{([^{}]+)\}\s*\{([^{}]+)\}"
                      r"(\s*\[)?")
EXPL_KEYS = re.compile(r"\\keys_define:nn\s*\{\s*([^{}]+?)\s*\}\s*(?=\{)")
EXPL_KEY_ITEM = re.compile(r"([A-Za-z][\w\- ]*?)\s*\.([a-z_]+):[A-Za-z]*")


class Source:
    """What the source text of one record declares."""

    def __init__(self):
        self.formats = {}  # macro name -> [argument pattern] in source order
        self.declared = set()  # names given a meaning by a visible declaration
        self.env_formats = {}
        self.envs = set()
        self.options = []
        self.key_families = {}  # family/module -> [key strings]
        self.expl_option_modules = []

    def add_format(self, table, name, fmt):
        table.setdefault(name, [])
        if fmt not in table[name]:
            table[name].append(fmt)

    def read(self, text):
        text = strip_comments(text)
        for latex_form, xparse_form, names, formats in ((LATEX_CMD, DOC_CMD, self.declared, self.formats),
                                                        (LATEX_ENV, DOC_ENV, self.envs, self.env_formats)):
            for m in latex_form.finditer(text):
                names.add(m.group(2))
                self.add_format(formats, m.group(2), latex_format(int(m.group(3) or 0), bool(m.group(4))))
            for m in xparse_form.finditer(text):
                names.add(m.group(1))
                self.add_format(formats, m.group(1), xparse_format(balanced(text, m.end())[0]))
        for m in PLAIN_DEF.finditer(text):
            self.declared.add(m.group(1))
            self.add_format(self.formats, m.group(1), "{}" * (len(m.group(2)) // 2))
        for m in OTHER_DECL.finditer(text):
            self.declared.add(m.group(1))
        for m in OPTION_DECL.finditer(text):
            key = m.group(2) + ("=" if m.group(1) == "DeclareStringOption" else "")
            if key not in self.options:
                self.options.append(key)
        for m in KEY_DECL.finditer(text):
            kind, family, key = m.group(1), m.group(2).strip(), m.group(3).strip()
            if not re.match(r"^[A-Za-z][\w\- ]*$", key):
                continue
            code_start = text.find("{", m.end())
            body = balanced(text, code_start)[0] if code_start >= 0 else ""
            takes_value = kind in ("cmdkey", "choicekey") or ("#1" in body and not m.group(4))
            self.add_key(family, key + ("=" if takes_value else ""))
        for m in EXPL_KEYS.finditer(text):
            module = m.group(1).strip()
            body, _ = balanced(text, m.end())
            for item in top_level_items(body):
                km = EXPL_KEY_ITEM.match(item.strip())
                if not km:
                    continue
                key, prop = km.group(1).strip(), km.group(2)
                if "/" in key or key == "unknown":
                    continue
                flag = prop in ("bool_set", "bool_gset", "default", "value_forbidden")
                self.add_key(module, key + ("" if flag else "="))
        for m in re.finditer(r"\\ProcessKeysOptions\s*\{\s*([^{}]+?)\s*\}|\\ProcessKeyOptions\s*\[\s*([^\]]+?)\s*\]",
                             text):
            self.expl_option_modules.append((m.group(1) or m.group(2)).strip())

    def add_key(self, family, key):
        keys = self.key_families.setdefault(family, [])
        bare = key.rstrip("=")
        if key in keys or (key.endswith("=") and bare in keys):
            return
        if bare + "=" in keys and not key.endswith("="):
            return
        keys.append(key)


def top_level_items(body):
    """The comma-separated items of a key-definition list, braces kept whole."""
    items, depth, start = [], 0, 0
    for i, c in enumerate(body):
        if c == "{":
            depth += 1
        elif c == "}":
            depth -= 1
        elif c == "," and depth == 0:
            items.append(body[start:i])
            start = i + 1
    items.append(body[start:])
    return items


def source_text(files):
    parts = []
    for name in files:
        path = kpsewhich(name)
        if path and path.is_file():
            parts.append(path.read_text(errors="replace"))
    return "\n".join(parts)


# ---------------------------------------------------------------- building the records

def snippet(name, fmt, keys_pos):
    """Insertion text for a command: the name followed by one numbered placeholder per argument."""
    out, n = [name], 0
    for i in range(0, len(fmt) - 1, 2):
        left, right = fmt[i], fmt[i + 1]
        n += 1
        label = "options%keyvals" if keys_pos == n - 1 else ("opt" if left == "[" else "arg%d" % n)
        out.append("%s${%d:%s}%s" % (left, n, label, right))
    return "".join(out)


def is_pairs(fmt):
    return len(fmt) % 2 == 0 and all(fmt[i] + fmt[i + 1] in ("{}", "[]", "()", "<>") for i in range(0, len(fmt), 2))


def macro_entries(name, formats, usual, symbols, key_sets_for):
    entries = []
    keyed = key_sets_for.get(name)
    for fmt in formats or [""]:
        entry = {"name": name}
        if fmt and is_pairs(fmt):
            pos = keyed[1] if keyed and keyed[1] < len(fmt) // 2 else None
            entry["arg"] = {"format": fmt, "snippet": snippet(name, fmt, pos)}
            if pos is not None:
                entry["arg"]["keys"] = [keyed[0]]
                entry["arg"]["keyPos"] = pos
        if not usual:
            entry["unusual"] = True
        if name in symbols and usual:
            entry["detail"], entry["doc"] = symbols[name]
        entries.append(entry)
    return entries


def env_entries(name, formats, usual):
    entries = []
    for fmt in formats or [""]:
        entry = {"name": name}
        if fmt and is_pairs(fmt):
            entry["arg"] = {"format": fmt, "snippet": snippet("", fmt, None)}
        if not usual:
            entry["unusual"] = True
        entries.append(entry)
    return entries


def read_symbols():
    """unicode-math's table: macro name -> (detail, doc)."""
    path = kpsewhich("unicode-math-table.tex")
    symbols = {}
    if not path:
        return symbols
    for m in re.finditer(r'\\UnicodeMathSymbol\{"([0-9A-F]+)\}\{\\([A-Za-z]+)\s*\}\{\\\w+\}\{([^}]*)\}',
                         path.read_text(errors="replace")):
        code, name, text = int(m.group(1), 16), m.group(2), m.group(3).strip()
        note = re.search(r"\(([^)]*)\)\s*$", text)
        doc = re.sub(r"\s*\([^)]*\)\s*$", "", text)
        doc = doc[:1].upper() + doc[1:]
        char = chr(code)
        if 0x300 <= code < 0x370 or 0x20D0 <= code < 0x2100:  # combining marks need a base to be seen
            char = "◌" + char
        symbols.setdefault(name, (char + (" (%s)" % note.group(1) if note else ""), doc))
    return symbols


def build_record(record, probe, names, source, symbols, config, extra_usual):
    """Assembles the list form of one record from the names the probe attributed to its files."""
    kinds = {}
    for f in probe.defs if probe else []:
        kinds.update(probe.defs[f])
    macros_names = [n for n in names if NAME_RE.match(n)]
    # \csname/\endcsname and \line/\endline are not environments: both halves must be macros
    env_names = sorted(n for n in names if ENV_RE.match(n) and ("end" + n) in names
                       and kinds.get(n, "macro") == "macro" and kinds.get("end" + n, "macro") == "macro")
    env_set = set(env_names)
    end_set = {"end" + n for n in env_names}
    key_sets, args = {}, []
    option_keys = list(source.options)
    for module in source.expl_option_modules:
        option_keys += [k for k in source.key_families.get(module, []) if k not in option_keys]
    option_id = ("\\documentclass/%s#c" % record[len("class-"):]) if record.startswith("class-") \
        else "\\usepackage/%s#c" % record
    if option_keys:
        key_sets[option_id] = option_keys
        args.append(option_id)
    key_sets_for = {}
    for family, target in config["keyFamilies"].items():
        if family in source.key_families and target["record"] == record:
            key_sets[target["id"]] = source.key_families[family]
            for macro, pos in target.get("macros", []):
                key_sets_for[macro] = (target["id"], pos)
    macros = []
    for name in sorted(set(macros_names) - env_set - end_set, key=lambda n: (n.lower(), n)):
        usual = name in source.declared or name in symbols or name in extra_usual
        macros += macro_entries(name, source.formats.get(name), usual, symbols, key_sets_for)
    envs = []
    for name in env_names:
        envs += env_entries(name, source.env_formats.get(name), name in source.envs)
    deps = []
    return {"deps": deps, "macros": macros, "envs": envs, "keys": key_sets, "args": args}


def overlay(record_data, rows):
    """Lays the given rows over a generated record: same name and same pattern replace, others are added."""
    if "deps" in rows:
        names = [d["name"] for d in rows["deps"]]
        record_data["deps"] = rows["deps"] + [d for d in record_data["deps"] if d["name"] not in names]
    for field in ("macros", "envs"):
        for row in rows.get(field, []):
            fmt = row.get("arg", {}).get("format")
            kept = [e for e in record_data[field]
                    if not (e["name"] == row["name"] and e.get("arg", {}).get("format") == fmt)]
            same = [i for i, e in enumerate(record_data[field]) if e["name"] == row["name"]]
            at = same[0] if same else len(kept)
            record_data[field] = kept[:at] + [row] + kept[at:]
    record_data["keys"].update(rows.get("keys", {}))
    for key_set in rows.get("args", []):
        if key_set not in record_data["args"]:
            record_data["args"].append(key_set)


def map_form(data, record):
    """The older map form used by two records: signatures as keys, no index entries."""
    def signature_key(entry):
        return entry["name"] + entry.get("arg", {}).get("format", "")
    macros = {signature_key(e): {"snippet": e.get("arg", {}).get("snippet", e["name"])}
              for e in data["macros"] if not e.get("unusual")}
    envs = {signature_key(e): {"name": e["name"], "snippet": e.get("arg", {}).get("snippet", "")}
            for e in data["envs"] if not e.get("unusual")}
    options = [k for key_id in data["args"] for k in data["keys"].get(key_id, [])]
    return {"includes": {record: [d["name"] for d in data["deps"]]}, "macros": macros, "envs": envs,
            "options": options, "keyvals": [ks for key_id, ks in data["keys"].items() if key_id not in data["args"]]}


# ---------------------------------------------------------------- the records TeX Live has no file for

def engine_primitives(groups):
    """The primitives LuaTeX lists for the given groups ("tex", "etex", "luatex", ...)."""
    lua = "for _, g in ipairs({%s}) do for _, n in ipairs(tex.extraprimitives(g)) do " \
          "texio.write_nl('term', 'P:' .. n) end end" % ",".join("'%s'" % g for g in groups)
    with tempfile.TemporaryDirectory(prefix="pkgdata-") as work:
        (Path(work) / "p.tex").write_text("\\directlua{%s}\\end\n" % lua)
        result = subprocess.run(["luatex", "-interaction=nonstopmode", "p.tex"], cwd=work,
                                capture_output=True, text=True)
    return sorted(set(re.findall(r"^P:([A-Za-z]+)$", result.stdout, re.M)))


def xetex_primitives():
    binary = shutil.which("xetex")
    if not binary:
        return []
    data = Path(os.path.realpath(binary)).read_bytes()
    candidates = sorted(set(m.decode() for m in re.findall(rb"(?<![A-Za-z])(XeTeX[A-Za-z]+)(?![A-Za-z])", data)))
    with tempfile.TemporaryDirectory(prefix="pkgdata-") as work:
        checks = "".join("\\ifdefined\\%s\\immediate\\write16{P:%s}\\fi" % (c, c) for c in candidates)
        (Path(work) / "p.tex").write_text(checks + "\\end\n")
        result = subprocess.run(["xetex", "-interaction=nonstopmode", "p.tex"], cwd=work,
                                capture_output=True, text=True)
    return re.findall(r"^P:([A-Za-z]+)$", result.stdout, re.M)


def read_docs(path):
    """The hand-written documentation: one "name, signature, description" line per entry, tab-separated."""
    docs = {}
    for line in path.read_text().splitlines():
        if line.strip() and not line.startswith("#"):
            name, signature, description = line.split("\t")
            docs[name] = {"signature": signature, "description": description}
    return docs


def debian_versions(packages):
    versions = {}
    for p in packages:
        r = subprocess.run(["dpkg-query", "-W", "-f=${Version}", p], capture_output=True, text=True)
        versions[p] = r.stdout.strip() if r.returncode == 0 else None
    return versions


# ---------------------------------------------------------------- main

def main():
    records = (INPUT / "records.txt").read_text().split()
    config = json.loads((INPUT / "config.json").read_text())
    overlays = json.loads((INPUT / "overlay.json").read_text())
    command_docs = read_docs(INPUT / "command-docs.tsv")
    environment_docs = read_docs(INPUT / "environment-docs.tsv")
    symbols = read_symbols()
    extra_usual = set(command_docs) | set(config["usualNames"])
    hand = config["handRecords"]

    loadable = [r for r in records if r not in hand and r not in XETEX_ONLY and not r.startswith("beamerbase")
                and r not in config["fromOtherRun"] and kpsewhich(record_file(r))]
    jobs = {r: (record_file(r), probe_preamble(r)) for r in loadable}
    jobs["<kernel>"] = ("article.cls", "\\documentclass{article}")
    probes = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        futures = {pool.submit(run_probe, r, t, p): r for r, (t, p) in jobs.items()}
        for future in concurrent.futures.as_completed(futures):
            probes[futures[future]] = future.result()
            print("probed", futures[future], "ok" if probes[futures[future]].ok else "FAILED", file=sys.stderr)

    OUT.mkdir(parents=True, exist_ok=True)
    for old in OUT.glob("*.json"):
        old.unlink()
    methods, built, replaced = {}, {}, set()
    for record in records:
        file_name = record_file(record)
        probe, files = None, [file_name]
        if record in jobs and probes[record].ok:
            probe = probes[record]
            method = "lualatex" + (" (went on through %d errors)" % probe.errors if probe.errors else "")
        elif record.startswith("beamerbase") or record in config["fromOtherRun"]:
            host = config["fromOtherRun"].get(record, "class-beamer")
            probe = probes.get(host) if probes.get(host) and probes[host].ok else None
            method = "lualatex (loaded by %s)" % host if probe else "sources"
        else:
            method = "sources" if kpsewhich(file_name) else None
        if record in hand:
            data = {"deps": [], "macros": [], "envs": [], "keys": {}, "args": []}
            spec = hand[record]
            if spec.get("kind") == "kernel":
                data, method = kernel_record(probes["<kernel>"], spec, symbols, config, extra_usual, record)
            elif spec.get("kind") == "primitives":
                names = engine_primitives(spec["groups"]) if spec.get("engine") == "luatex" else xetex_primitives()
                data["macros"] = [{"name": n} for n in names]
                method = "primitives of the %s engine" % spec.get("engine")
            else:
                method = "hand-written table"
        else:
            if probe:
                files = probe.descendants_sources(file_name)
            source = Source()
            # files read with TeX's own \input pass no LaTeX hook; config names the ones that matter
            source.read(source_text(config["extraSources"].get(record, [])) + "\n" +
                        source_text(files if probe else [file_name]) + "\n" +
                        source_text(re.findall(r"\\input\s*\{?([\w.\-]+\.(?:tex|def|cfg))", source_text([file_name]))))
            if probe:
                names = set()
                for f in files:
                    names |= set(probe.defs.get(f, {}))
                names |= {n for n in probe.redefs if n in source.declared or n in source.envs}
                replaced |= {n for n in probe.redefs if n in source.declared}
                names |= {"end" + n for n in probe.redefs if n in source.envs}
            elif method == "sources":
                names = set(source.declared) | set(source.envs) | {"end" + e for e in source.envs}
                names = {n for n in names if not n.startswith("end") or n[3:] in source.envs or n in source.declared}
            else:
                names = set()
            data = build_record(record, probe, names, source, symbols, config, extra_usual)
            if probe:
                data["deps"] = [{"name": record_of_file(c)} for c in probe.children.get(file_name, [])
                                if record_of_file(c) and c.endswith(".sty")]
        if record in overlays:
            overlay(data, overlays[record])
            method = (method + " + given rows") if method else "given rows only"
        methods[record] = method or "no source here: empty"
        built[record] = data
    # A kernel command that a package replaces (natbib's \cite, amsmath's \frac) is documented from the
    # package that the file loads; the kernel's own entry would stand first for every file and hide it.
    for macro in built["latex-document"]["macros"]:
        if macro["name"] in replaced:
            macro["unusual"] = True
    for record, data in built.items():
        if record in MAP_FORM:
            data = map_form(data, record)
        (OUT / (record + ".json")).write_text(json.dumps(data, ensure_ascii=False, separators=(",", ":")) + "\n")

    DOCS_OUT.mkdir(parents=True, exist_ok=True)
    (DOCS_OUT / "command-docs.json").write_text(json.dumps(command_docs, ensure_ascii=False, indent=1) + "\n")
    (DOCS_OUT / "environment-docs.json").write_text(json.dumps(environment_docs, ensure_ascii=False, indent=1) + "\n")
    texlive = (INPUT / "texlive-packages.txt").read_text().split()
    manifest = {
        "generator": "tools/package-data/generate.py",
        "engine": subprocess.run(["lualatex", "--version"], capture_output=True, text=True).stdout.splitlines()[0],
        "debianPackages": debian_versions(texlive),
        "records": methods,
    }
    (OUT.parent / "packages-manifest.json").write_text(json.dumps(manifest, ensure_ascii=False, indent=1) + "\n")


def kernel_record(probe, spec, symbols, config, extra_usual, record):
    """latex-document: what every document sees (format and standard class); latex-dev: the
    package-writer part of the kernel, told apart by name patterns."""
    source = Source()
    source.read(source_text(["latex.ltx", "article.cls", "fontmath.ltx", "fonttext.ltx"]))
    names = {n for f in ("<format>", "article.cls", "size10.clo") for n, kind in probe.defs.get(f, {}).items()
             if kind != "primitive"}
    writer = re.compile(config["kernelWriterPattern"])
    if record == "latex-dev":
        names = {n for n in names if writer.match(n)}
    else:
        names = {n for n in names if not writer.match(n)}
    source.options, source.expl_option_modules = [], []  # the kernel takes no options of its own
    data = build_record(record, probe, names, source, symbols, config, extra_usual)
    data["deps"] = [{"name": d} for d in spec.get("deps", [])]
    return data, "lualatex (format and article class)"


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Runs the same generated queries through two builds of vorn-query and
reports every query whose output, error output or exit status differ (the
timing lines left out).

    scripts/compare_runs.py OLD NEW [--count N] [--seed S] [--xmark DIR]

Queries are drawn widely: tags of the vocabulary and a few synonyms, texts
with blanks, variables of one to three letters, match and expression
conditions naming a variable whole or by its last letters, groups of every
kind under a tag and at the root, every filter keyword, (P) and (N), count
and count N, nested queries and inline documents. With --xmark, queries are
also run over the XMark documents of that folder.
"""
import argparse
import concurrent.futures
import os
import random
import subprocess
import sys
import tempfile

TAGS = ["site", "people", "person", "name", "city", "country", "age", "item", "to", "parlist",
        "listitem", "text", "description", "phone", "address", "nome", "persona", "articolo"]
SMALL = ["person", "name", "city", "age", "to", "nome", "persona", "parlist"]
TEXTS = ["a", "b", "ab", "x", "Anna Rossi", "3", "41", "7.5", "", " ", "a^1", "Kenji  Sato", "b a", " a ",
         "\n  b  \n", "  Anna Rossi "]
VARS = ["X", "Y", "U", "BX", "QX", "ABX", "YQX", "CX", "W"]
PATTERNS = [".*", "[ab]*", "a", "x", "A.*", "[0-9]+", ".*b", "(ab)*", "b a", "[ab]"]


def document(r, depth=0):
    if depth > 3 or (depth > 0 and r.random() < 0.3):
        if r.random() < 0.5:
            return r.choice(TEXTS)
        return "<%s/>" % r.choice(SMALL)
    tag = r.choice(SMALL if depth else ["site"])
    kids = "".join(document(r, depth + 1) for _ in range(r.randint(0, 5)))
    blank = r.choice(["", "", "\n  ", " "])
    return "<%s>%s%s%s</%s>" % (tag, blank, kids, blank, tag)


def node(r, depth=0):
    if depth > 1 or r.random() < 0.5:
        if r.random() < 0.2:
            return "'%s'" % r.choice([t for t in TEXTS if t.strip() and "^" not in t])
        inside = r.choice(VARS) if r.random() < 0.5 else ""
        return "%s%s(%s)" % ("$" if r.random() < 0.15 else "", r.choice(SMALL), inside)
    sep = r.choice([", ", " | ", " ? "])
    kids = sep.join(node(r, depth + 1) for _ in range(r.randint(1, 3)))
    return "%s%s(%s)" % ("$" if r.random() < 0.1 else "", r.choice(SMALL + ["site", "people"]), kids)


def pattern(r):
    if r.random() < 0.4:
        op = r.choice(["and", "or", "xor"])
        return "%s(%s)" % (op, ", ".join(node(r, 1) for _ in range(r.randint(2, 4))))
    return node(r)


def conditions(r):
    out = []
    for _ in range(r.choice([0, 0, 1, 1, 2])):
        v = r.choice(VARS)
        v = v[-r.randint(1, min(2, len(v))):]
        if r.random() < 0.6:
            out.append("&%s match %s&" % (v, r.choice(PATTERNS)))
        else:
            w = r.choice(["X", "Y", "U", "3", "W"])
            out.append("&%s %s %s&" % (v[-1], r.choice(["<", ">", "=="]), w))
    return (" where " + ", ".join(out)) if out else ""


def query(r, source, nest=0):
    keyword = r.choice(["filterOneBest", "filterAllBest", "filterBestExact", "filterAllExact"])
    if nest < 1 and r.random() < 0.12:
        source = "(%s)" % query(r, source, nest + 1)[1:]
    q = "%s %s in %s%s %s" % (keyword, pattern(r), source, conditions(r), r.choice(["(P)", "(N)", "(P)", ""]))
    c = r.random()
    if c < 0.15:
        q = "count (%s)" % q
    elif c < 0.25:
        q = "count %d (%s)" % (r.choice([0, 2, 5, 7]), q)
    return "\n" + q


def run(exe, text):
    p = subprocess.run([exe, "-"], input=text.encode(), capture_output=True, timeout=120)
    lines = p.stdout.decode(errors="replace").split("\n")
    if len(lines) >= 3 and lines[-3].startswith("Ricerca"):
        lines = lines[:-3]
    return ("\n".join(lines), p.stderr.decode(errors="replace"), p.returncode)


def main():
    a = argparse.ArgumentParser()
    a.add_argument("old")
    a.add_argument("new")
    a.add_argument("--count", type=int, default=2000)
    a.add_argument("--seed", type=int, default=1)
    a.add_argument("--xmark", default="")
    args = a.parse_args()
    r = random.Random(args.seed)
    folder = tempfile.mkdtemp(prefix="vorn_compare_")
    docs = []
    for i in range(40):
        path = os.path.join(folder, "d%d.xml" % i)
        with open(path, "w") as f:
            f.write(document(r))
        docs.append("file '%s'" % path)
    if args.xmark:
        for name in sorted(os.listdir(args.xmark)):
            if name.endswith(".xml") and ("0.01" in name or "0.001" in name):
                docs.append("file '%s'" % os.path.join(args.xmark, name))
    docs.append("site(name('a'), name('b'), city(), person(name('ab'), age('3')))")
    queries = [query(r, r.choice(docs)) for _ in range(args.count)]

    def both(q):
        try:
            return q, run(args.old, q), run(args.new, q)
        except subprocess.TimeoutExpired:
            return q, "timeout", "timeout"

    differ = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        for q, old, new in pool.map(both, queries):
            if old != new:
                differ += 1
                if differ <= 20:
                    print("DIFFERS:", repr(q))
                    print("  old:", repr(old)[:400])
                    print("  new:", repr(new)[:400])
    print("%d queries, %d differ" % (len(queries), differ))
    sys.exit(1 if differ else 0)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Builds runtime/data/letter_chances.txt from invented_names.txt.

The game makes names letter by letter: the first letter from the one-letter
chances, the second from the two-letter chances of the first, every later one
from the three-letter chances of the last two letters. Chances of a table that
add up to less than 1 leave the rest as the chance that the name ends there.

The tables are counted from the name list. A context the name generator can
reach but the list never continues (a pair seen only at the end of names)
would be a dead end, so such contexts borrow the letters that follow their
last letter anywhere in the list; the script repeats this until every
reachable context has at least one letter to continue with. Run it from any
folder; it writes the file in place:

    python3 tools/names/make_letter_chances.py
"""
import collections
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
NAMES = os.path.join(HERE, "invented_names.txt")
OUTPUT = os.path.join(HERE, "..", "..", "runtime", "data", "letter_chances.txt")
LETTERS = "abcdefghijklmnopqrstuvwxyz"
END = None


def read_names(path):
    names = []
    with open(path, encoding="ascii") as f:
        for line in f:
            name = line.strip()
            if not name or name.startswith("#"):
                continue
            if any(c not in LETTERS for c in name) or len(name) < 3:
                sys.exit("bad name in list: %r" % name)
            names.append(name)
    return names


def count(names):
    first = collections.Counter()
    pairs = collections.defaultdict(collections.Counter)    # first letter -> second
    triples = collections.defaultdict(collections.Counter)  # two letters -> next or END
    follow = collections.defaultdict(collections.Counter)   # any letter -> next letter
    for name in names:
        first[name[0]] += 1
        pairs[name[0]][name[1]] += 1
        for i in range(2, len(name) + 1):
            context = name[i - 2:i]
            triples[context][name[i] if i < len(name) else END] += 1
        for a, b in zip(name, name[1:]):
            follow[a][b] += 1
    return first, pairs, triples, follow


def close(pairs, triples, follow, first):
    """Gives every reachable two-letter context at least one letter."""
    while True:
        reachable = set()
        for a in first:
            for b in pairs[a]:
                reachable.add(a + b)
        frontier = list(reachable)
        while frontier:
            context = frontier.pop()
            for c in triples[context]:
                if c is END:
                    continue
                nxt = context[1] + c
                if nxt not in reachable:
                    reachable.add(nxt)
                    frontier.append(nxt)
        missing = [c for c in sorted(reachable)
                   if not any(x is not END for x in triples[c])]
        if not missing:
            return reachable
        for context in missing:
            borrowed = follow[context[1]] or collections.Counter("aeio")
            # Keep the end share the list gave this context; the borrowed
            # letters share the rest.
            for letter, n in borrowed.items():
                triples[context][letter] += n


def chances(counter):
    total = sum(counter.values())
    return {k: v / total for k, v in counter.items()}


def main():
    names = read_names(NAMES)
    first, pairs, triples, follow = count(names)
    reachable = close(pairs, triples, follow, first)
    lines = [
        "// Letter chances for random names, made by tools/names/make_letter_chances.py",
        "// from tools/names/invented_names.txt. Do not edit by hand: edit the list and",
        "// run the script again.",
    ]
    table = {}
    for letter, p in chances(first).items():
        table[letter] = p
    for a in first:
        for b, p in chances(pairs[a]).items():
            table[a + b] = p
    for context in reachable:
        for c, p in chances(triples[context]).items():
            if c is not END:
                table[context + c] = p
    for key in sorted(table):
        lines.append("%s = %.6f" % (key, table[key]))
    with open(OUTPUT, "w", encoding="ascii", newline="\n") as f:
        f.write("\n".join(lines) + "\n")
    print("%d names, %d entries, %d contexts -> %s"
          % (len(names), len(table), len(reachable), os.path.normpath(OUTPUT)))


if __name__ == "__main__":
    main()

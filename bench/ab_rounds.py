#!/usr/bin/env python3
"""Old against new build of the peer benchmark: runs the two kestin_peer_bench binaries in
alternating processes (one round each, pinned to one core), so both see the same load, and
prints each case's new / old ratio per pair of rounds as median (min-max). Cases that are
not ours (LSP, Zam, the floor) are controls and should read about 1.00.

  bench/ab_rounds.py OLD_BINARY NEW_BINARY [--rounds 15] [--seconds 1] [--core 14]
                     [--new-env NAME=VALUE]...   (set for the new binary only)
"""
import argparse
import os
import re
import statistics
import subprocess


def run(binary, seconds, core, env=None):
    out = subprocess.run(["taskset", "-c", str(core), binary, "--rounds", "1", "--seconds",
                          str(seconds)], capture_output=True, text=True, check=True, env=env).stdout
    cases, ratios = {}, {}
    table = None
    for line in out.splitlines():
        if line.startswith("| case |"):
            table = cases
        elif line.startswith("| ratio |"):
            table = ratios
        m = re.match(r"\| (.+?) \| ([-0-9.]+) \(", line)
        if m and table is not None:
            table[m.group(1)] = float(m.group(2))
    return cases, ratios


def spread(v):
    v = sorted(v)
    return "%.3f (%.3f-%.3f)" % (statistics.median(v), v[0], v[-1])


def main():
    p = argparse.ArgumentParser()
    p.add_argument("old")
    p.add_argument("new")
    p.add_argument("--rounds", type=int, default=15)
    p.add_argument("--seconds", type=float, default=1.0)
    p.add_argument("--core", type=int, default=14)
    p.add_argument("--new-env", action="append", default=[])
    a = p.parse_args()
    new_env = dict(os.environ)
    for item in a.new_env:
        name, _, value = item.partition("=")
        new_env[name] = value
    per_case, old_ns, new_ns, new_ratios = {}, {}, {}, {}
    for r in range(a.rounds):
        order = [a.old, a.new] if r % 2 == 0 else [a.new, a.old]
        results = {b: run(b, a.seconds, a.core, new_env if b == a.new else None)
                   for b in order}
        old, new = results[a.old][0], results[a.new][0]
        for name in new:
            if name in old:
                per_case.setdefault(name, []).append(new[name] / old[name])
                old_ns.setdefault(name, []).append(old[name])
                new_ns.setdefault(name, []).append(new[name])
        for name, v in results[a.new][1].items():
            new_ratios.setdefault(name, []).append(v)
    print("%d alternating rounds, %.2f s per case, core %d%s\n" %
          (a.rounds, a.seconds, a.core, "".join(", new with " + e for e in a.new_env)))
    print("| case | old ns/frame | new ns/frame | new / old |\n|---|---|---|---|")
    for name, v in per_case.items():
        print("| %s | %.1f | %.1f | %s |" % (name, statistics.median(old_ns[name]),
                                              statistics.median(new_ns[name]), spread(v)))
    print("\nnew build's ratios, median over its rounds (min-max):\n")
    print("| ratio | new |\n|---|---|")
    for name, v in new_ratios.items():
        print("| %s | %s |" % (name, spread(v)))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Compiles a generated module with vktrn and its C twin with tcc and
reports source lines per second for both.

Usage: run.py [VKTRN] [PROCEDURES] [RUNS]
  VKTRN       the compiler (default: build/bin/vktrn of this checkout)
  PROCEDURES  procedures in the module (default 1000, about 20000 lines)
  RUNS        compilations of each; the fastest counts (default 10)
"""
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


def fastest(argv, stdin_path, cwd, runs):
    best = None
    for _ in range(runs):
        with open(stdin_path, "rb") as src, open(os.devnull, "wb") as out:
            start = time.perf_counter()
            r = subprocess.run(argv, stdin=src, stdout=out, stderr=subprocess.PIPE, cwd=cwd)
            elapsed = time.perf_counter() - start
        if r.returncode != 0:
            sys.exit("%s failed:\n%s" % (argv[0], r.stderr.decode(errors="replace")))
        best = elapsed if best is None else min(best, elapsed)
    return best


def main():
    vktrn = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "bin", "vktrn"))
    procedures = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 10
    with tempfile.TemporaryDirectory() as tmp:
        vek, c = os.path.join(tmp, "big.vek"), os.path.join(tmp, "big.c")
        subprocess.run([sys.executable, os.path.join(HERE, "generate.py"), str(procedures), vek, c], check=True)
        lines = {p: sum(1 for _ in open(p)) for p in (vek, c)}
        t_vek = fastest([vktrn], vek, tmp, runs)
        t_c = fastest(["tcc", "-c", c, "-o", os.path.join(tmp, "big.o")], os.devnull, tmp, runs)
    print("%-6s %7d lines %9.4f s %12.0f lines/s" % ("vktrn", lines[vek], t_vek, lines[vek] / t_vek))
    print("%-6s %7d lines %9.4f s %12.0f lines/s" % ("tcc", lines[c], t_c, lines[c] / t_c))


if __name__ == "__main__":
    main()

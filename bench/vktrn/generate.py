#!/usr/bin/env python3
"""Writes a large VEK module and a C file of the same shape.

Usage: generate.py PROCEDURES OUT.vek OUT.c

Every procedure has the same body: locals, counting and conditional
loops, vector subscripts, calls of the procedure before it and a
conditional expression. The module stays inside the compiler's tables:
the procedures' names are the only symbols that outlive their bodies.
"""
import sys

VEK_BODY = """\
DO VAR i, s, t[4];
  s := 0;
  FOR (i = 0, a) DO
    s := s + i * b - i mod 3;
    IF (s > 1000) s := s - 1000;
  END
  t[0] := s; t[1] := a & b; t[2] := a | b; t[3] := t[0] + t[1];
  WHILE (s > 0) DO
    s := s / 2;
    IF (s = 7) LEAVE;
  END
  IE (a < b) s := t[3] + {prev}(b, a);
  ELSE s := t[2] - {prev}(a, b);
  FOR (i = 10, 0, %1) t[i & 3] := t[i & 3] + i;
  s := s + (a > b -> t[0] : t[1]);
  s := s + (a = 0 /\\ b = 0);
  RETURN s + t[0] + t[1] + t[2] + t[3];
END
"""

C_BODY = """\
{{ int i, s, t[4];
  s = 0;
  for (i = 0; i < a; i++) {{
    s = s + i * b - i % 3;
    if (s > 1000) s = s - 1000;
  }}
  t[0] = s; t[1] = a & b; t[2] = a | b; t[3] = t[0] + t[1];
  while (s > 0) {{
    s = s / 2;
    if (s == 7) break;
  }}
  if (a < b) s = t[3] + {prev}(b, a);
  else s = t[2] - {prev}(a, b);
  for (i = 10; i > 0; i--) t[i & 3] = t[i & 3] + i;
  s = s + (a > b ? t[0] : t[1]);
  s = s + (a == 0 && b == 0);
  return s + t[0] + t[1] + t[2] + t[3];
}}
"""


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    count = int(sys.argv[1])
    with open(sys.argv[2], "w") as vek, open(sys.argv[3], "w") as c:
        vek.write("VAR total;\nbase(a, b) RETURN a + b;\n")
        c.write("int total;\nint base(int a, int b) { return a + b; }\n")
        prev = "base"
        for n in range(count):
            name = "p%d" % n
            vek.write("%s(a, b)\n" % name + VEK_BODY.format(prev=prev))
            c.write("int %s(int a, int b)\n" % name + C_BODY.format(prev=prev))
            prev = name
        vek.write("DO total := %s(3, 4); END\n" % prev)
        c.write("int main(void) { total = %s(3, 4); return 0; }\n" % prev)


if __name__ == "__main__":
    main()

/* Calls of functions on a structure: the object passed by address,
   its members. */
#include <stdio.h>

struct counter {
  int total, calls;
};

int add(c, v)
struct counter *c;
int v;
{
  c->total = c->total + v;
  c->calls = c->calls + 1;
  return c->total;
}

int count(c)
struct counter *c;
{
  return c->calls;
}

struct counter c;

int main()
{
  int j, i, last;
  for (j = 0; j < 30; j++)
    for (i = 0; i < 10000; i++) last = add(&c, i);
  printf("%d %d\n", last, count(&c));
  return 0;
}

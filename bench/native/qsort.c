/* Quicksort of 6000 pseudo-random words, 8 rounds: word vectors indexed
   by locals, comparisons, recursion. */
#include <stdio.h>

/* Fills a with generated words, sorts it and counts neighbours out of order, eight times over.
   seed is set once, so each round goes on with the sequence, and bad stays 0 as long as sort
   works. */
#define N 6000
int a[N];
int seed;

int random()
{
  seed = seed * 25173 + 13849;
  return seed;
}

void sort(lo, hi)
int lo, hi;
{
  int i, j, p, t;
  i = lo;
  j = hi;
  /* Copied by value, because the swaps below can move the pivot's element. */
  p = a[(lo + hi) / 2];
  while (i <= j) {
    while (a[i] < p) i = i + 1;
    while (a[j] > p) j = j - 1;
    if (i <= j) {
      t = a[i]; a[i] = a[j]; a[j] = t;
      i = i + 1;
      j = j - 1;
    }
  }
  if (lo < j) sort(lo, j);
  if (i < hi) sort(i, hi);
}

int main()
{
  int round, i, bad;
  seed = 1;
  bad = 0;
  for (round = 0; round < 8; round++) {
    for (i = 0; i < N; i++) a[i] = random();
    sort(0, N - 1);
    for (i = 1; i < N; i++) if (a[i - 1] > a[i]) bad = bad + 1;
  }
  printf("%d %d %d %d\n", a[0], a[N / 2], a[N - 1], bad);
  return 0;
}

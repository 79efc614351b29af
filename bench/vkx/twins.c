/* The C twins of the vkx benchmark programs, for gcc -O2:
 *   twins PROGRAM [N]   fib, sieve, format, sort or stack, as PROGRAM.vek
 * 16-bit words wrap as they do in VEK. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Runs one of five workloads chosen by name and prints a single number, a count or a 16-bit value.
   The results of fib, format, sort and stack are cut to 16 bits as they build up, since int is
   wider here than a VEK word. N is the argument of fib but the number of rounds for the others.
   The arrays and the seed are static, and sort's seed runs on from round to round. */
static int16_t fib(int16_t n) { return n < 2 ? n : (int16_t)(fib(n - 1) + fib(n - 2)); }

enum { SIZE = 8191 };
static uint8_t flags[SIZE];
static int sieve(void) {
  int count = 0;
  for (int i = 0; i < SIZE; i++) flags[i] = 1;
  for (int i = 0; i < SIZE; i++)
    if (flags[i]) {
      /* Index i stands for the odd number 2i + 3, and a step of prime in the index adds twice the
         prime to the number. For i = 0, prime is 3 and the first index cleared is 3, which stands
         for 9. */
      int prime = i + i + 3;
      for (int k = i + prime; k < SIZE; k += prime) flags[k] = 0;
      count++;
    }
  return count;
}

static uint16_t format(int outer) {
  char line[64];
  uint16_t sum = 0;
  for (int i = 0; i < outer; i++)
    for (int j = 0; j < 1000; j++) {
      int n = snprintf(line, sizeof line, "%d %X %s", (int16_t)(i * 7 - j), j * 13, "vek");
      /* strtol stops at the blank after the first number, so this adds back the value just
         printed, along with the length of the text. */
      sum = (uint16_t)(sum + n + (int16_t)strtol(line, NULL, 10));
    }
  return sum;
}

enum { N = 20000 };
static int16_t a[N];
static uint16_t seed = 1;
static void quicksort(int lo, int hi) {
  while (lo < hi) {
    int16_t pivot = a[lo + (hi - lo) / 2];
    int i = lo, j = hi;
    while (i <= j) {
      while (a[i] < pivot) i++;
      while (a[j] > pivot) j--;
      if (i <= j) {
        int16_t t = a[i];
        a[i++] = a[j];
        a[j--] = t;
      }
    }
    /* Recurses into the smaller part and loops on the larger, so each nested call has at most half
       the range and the depth stays logarithmic. */
    if (j - lo < hi - i) {
      quicksort(lo, j);
      lo = i;
    } else {
      quicksort(i, hi);
      hi = j;
    }
  }
}
static uint16_t sort(int rounds) {
  for (int r = 0; r < rounds; r++) {
    for (int i = 0; i < N; i++) a[i] = (int16_t)(seed = (uint16_t)(seed * 25173 + 13849));
    quicksort(0, N - 1);
  }
  uint16_t sum = 0;
  /* Multiplying by 31 makes the sum depend on the order of the elements, not just on their values. */
  for (int i = 0; i < N; i++) sum = (uint16_t)(sum * 31 + (uint16_t)(a[i] ^ i));
  return sum;
}

struct stack {
  int count;
  int16_t items[64];
};
/* Calls, as in VEK: the class's methods are not inlined into the loop. */
__attribute__((noinline)) static int push(struct stack* s, int16_t v) {
  /* No bounds check: methods() pushes 50 and pops 50 each time, which stays below the 64 items and
     brings count back to 0. */
  s->items[s->count++] = v;
  return 0;
}
__attribute__((noinline)) static int16_t pop(struct stack* s) { return s->items[--s->count]; }
static uint16_t methods(int rounds) {
  static struct stack st;
  uint16_t sum = 0;
  for (int r = 0; r < rounds; r++)
    for (int k = 0; k < 1000; k++) {
      for (int i = 0; i < 50; i++) push(&st, (int16_t)(i + k));
      for (int i = 0; i < 50; i++) sum = (uint16_t)(sum + pop(&st));
    }
  return sum;
}

int main(int argc, char** argv) {
  const char* p = argc > 1 ? argv[1] : "";
  /* -1 stands for a missing N; a negative N given by the user selects the default as well. */
  int n = argc > 2 ? atoi(argv[2]) : -1;
  if (!strcmp(p, "fib")) printf("%u\n", (uint16_t)fib((int16_t)(n < 0 ? 32 : n)));
  else if (!strcmp(p, "sieve")) {
    int count = 0;
    for (int r = 0; r < (n < 0 ? 1000 : n); r++) count = sieve();
    printf("%d\n", count);
  } else if (!strcmp(p, "format")) printf("%u\n", format(n < 0 ? 200 : n));
  else if (!strcmp(p, "sort")) printf("%u\n", sort(n < 0 ? 50 : n));
  else if (!strcmp(p, "stack")) printf("%u\n", methods(n < 0 ? 100 : n));
  else {
    fprintf(stderr, "usage: twins fib|sieve|format|sort|stack [N]\n");
    return 2;
  }
  return 0;
}

/* The byte sieve over 8191 flags, 600 rounds: counting loops, byte loads
   and stores in a static vector. */
#include <stdio.h>

#define SIZE 8191
char flags[SIZE];

int main()
{
  int iter, i, count, prime, k;
  for (iter = 0; iter < 600; iter++) {
    count = 0;
    for (i = 0; i < SIZE; i++) flags[i] = 1;
    for (i = 0; i < SIZE; i++)
      if (flags[i]) {
        prime = i + i + 3;
        k = i + prime;
        while (k < SIZE) {
          flags[k] = 0;
          k = k + prime;
        }
        count = count + 1;
      }
  }
  printf("%d\n", count);
  return 0;
}

/* sprintf in a loop: the C library's own code at work. */
#include <stdio.h>
#include <string.h>

char text[64];

int main()
{
  int i, n;
  n = 0;
  for (i = 0; i < 4000; i++) {
    sprintf(text, "item %d of %s: %X\n", i, "the list", i * 7);
    n = n + strlen(text);
  }
  fputs(text, stdout);
  printf("%d\n", n);
  return 0;
}

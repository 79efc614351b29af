/* Recursive Fibonacci of 34 in 16-bit words: calls, arguments, returns. */
#include <stdio.h>

int fib(n)
int n;
{
  return n < 2 ? n : fib(n - 1) + fib(n - 2);
}

int main()
{
  printf("%u\n", fib(34));
  return 0;
}

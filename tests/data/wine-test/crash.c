/* A Windows program that ends by an access violation, for the crash report under Wine. */
#include <stdio.h>

int main(void) {
  printf("about to crash\n");
  fflush(stdout);
  volatile int* nowhere = 0;
  *nowhere = 1;
  return 0;
}

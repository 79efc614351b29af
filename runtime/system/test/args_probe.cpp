// Writes its arguments, argument 0 first, each followed by "|", to the
// file "args" and ends with status 7.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

int main(int argc, char** argv) {
  int fd = open("args", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return 1;
  for (int i = 0; i < argc; ++i)
    if (write(fd, argv[i], std::strlen(argv[i])) < 0 || write(fd, "|", 1) != 1) return 1;
  close(fd);
  return 7;
}

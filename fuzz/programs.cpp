// The only programs the actions of the vkmake_run target can start, one
// executable under several names: each does what its name says and
// touches nothing but its standard input and output.
//   true, false    exit 0 and 1
//   echo           its arguments, blank-separated, and a line end
//   cat            standard input to standard output (at most 1 MByte)
//   sh             its arguments, one a line: a shell that runs nothing
#include <unistd.h>

#include <cstring>
#include <string>
#include <string_view>

namespace {

bool put(std::string_view s) {
  while (!s.empty()) {
    ssize_t n = ::write(1, s.data(), s.size());
    if (n <= 0) return false;
    s.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

int cat() {
  char buf[4096];
  size_t total = 0;
  ssize_t n;
  while (total < (1u << 20) && (n = ::read(0, buf, sizeof buf)) > 0) {
    if (!put({buf, static_cast<size_t>(n)})) return 1;
    total += static_cast<size_t>(n);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const char* slash = argc > 0 ? std::strrchr(argv[0], '/') : nullptr;
  const std::string_view name = slash ? slash + 1 : argc > 0 ? argv[0] : "";
  if (name == "true") return 0;
  if (name == "false") return 1;
  if (name == "cat") return cat();
  if (name == "echo" || name == "sh") {
    std::string out;
    for (int i = 1; i < argc; ++i) {
      if (i > 1) out += name == "sh" ? '\n' : ' ';
      out += argv[i];
    }
    return put(out + "\n") ? 0 : 1;
  }
  return 127;
}

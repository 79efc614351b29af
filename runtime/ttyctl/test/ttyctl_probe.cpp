// Runs a script of TTYCtl calls, one a line ("move 5 3", "writes a\tb",
// "readc"), and writes each call and its result to a log file as it
// goes: `ttyctl_probe script log`. Besides the calls: "await FILE" waits
// until FILE exists, "crash" ends the probe with SIGSEGV, and the log
// starts with the probe's process ID.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <string>

#include "runtime/ttyctl/ttyctl.h"

namespace {

// The text of writes: \t \n \r \b \\ and \xHH stand for their bytes.
std::string unescape(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    char c = s[++i];
    switch (c) {
      case 't': out += '\t'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 'b': out += '\b'; break;
      case 'x':
        out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
        i += 2;
        break;
      default: out += c;
    }
  }
  return out;
}

int call(vek::ttyctl::Terminal& t, const std::string& name, std::istringstream& args) {
  int a = 0, b = 0;
  std::string rest;
  if (name == "writes") {
    std::getline(args >> std::ws, rest);
    return t.writes(unescape(rest).c_str());
  }
  args >> std::setbase(0) >> a >> b;
  if (name == "init") return t.init();
  if (name == "fini") return t.fini();
  if (name == "restore") return t.restore(), 0;
  if (name == "columns") return t.columns();
  if (name == "lines") return t.lines();
  if (name == "colors") return t.colors();
  if (name == "color") return t.color(a);
  if (name == "move") return t.move(a, b);
  if (name == "mode") return t.mode(a);
  if (name == "clear") return t.clear();
  if (name == "clreol") return t.clreol();
  if (name == "writec") return t.writec(a);
  if (name == "scroll") return t.scroll(a, b);
  if (name == "rscroll") return t.rscroll(a, b);
  if (name == "readc") return t.readc();
  if (name == "query") return t.query();
  if (name == "crash") raise(SIGSEGV);
  std::fprintf(stderr, "ttyctl_probe: unknown call %s\n", name.c_str());
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  std::ifstream script(argv[1]);
  FILE* log = std::fopen(argv[2], "w");
  if (!script || !log) return 2;
  std::fprintf(log, "pid %d\n", static_cast<int>(getpid()));
  std::fflush(log);
  vek::ttyctl::Terminal t;
  std::string line;
  while (std::getline(script, line)) {
    std::istringstream in(line);
    std::string name;
    in >> name;
    if (name.empty()) continue;
    if (name == "await") {
      std::string file;
      in >> file;
      while (access(file.c_str(), F_OK) != 0) usleep(10000);
      continue;
    }
    int r = call(t, name, in);
    std::fprintf(log, "%s %d\n", name.c_str(), r);
    std::fflush(log);
  }
  return 0;
}

/*
 * Writes and reads vk's records as lines of tab-separated fields under a header line. The first
 * field tells the kind of line, and an object line comes before the use and define lines that
 * refer to it. Nothing is escaped, so names and hashes must hold no tab or newline. Loading gives
 * an empty State when a line has an unknown form, and saving goes through a Replacement that is
 * committed last.
 */
#include "driver/state.h"

#include <unistd.h>

#include <vector>

#include "driver/files.h"
#include "runtime/core/replace.h"
#include "runtime/core/core.h"

namespace vek::driver {

namespace {

constexpr std::string_view kHeader = "vk-state 1";

// Empty fields are kept and there is always at least one, so load_state can read f[0] even of an
// empty line.
std::vector<std::string> fields(std::string_view line) {
  std::vector<std::string> f;
  for (;;) {
    size_t tab = line.find('\t');
    f.emplace_back(line.substr(0, tab));
    if (tab == std::string_view::npos) return f;
    line.remove_prefix(tab + 1);
  }
}

}  // namespace

State load_state(const std::string& path) {
  State s;
  auto text = core::read_file(path);
  if (!text || !text->starts_with(std::string(kHeader) + "\n")) return s;
  std::string_view rest = *text;
  rest.remove_prefix(kHeader.size() + 1);
  while (!rest.empty()) {
    size_t nl = rest.find('\n');
    if (nl == std::string_view::npos) return {};  // cut short: trust none of it
    auto f = fields(rest.substr(0, nl));
    rest.remove_prefix(nl + 1);
    if (f[0] == "object" && f.size() == 5)
      s.objects[f[1]] = {f[2], f[3], f[4], {}, {}};
    else if ((f[0] == "use" || f[0] == "define") && f.size() == 4 && s.objects.count(f[1]))
      (f[0] == "use" ? s.objects[f[1]].uses : s.objects[f[1]].defines)[f[2]] = f[3];
    else if (f[0] == "output" && f.size() == 4)
      s.outputs[f[1]] = {f[2], f[3]};
    else if (f[0] == "classdir" && f.size() == 2)
      s.classdir = f[1];
    else
      return {};
  }
  return s;
}

bool save_state(const State& s, const std::string& path) {
  std::string text(kHeader);
  text += "\n";
  for (const auto& [name, o] : s.objects) {
    text += "object\t" + name + "\t" + o.source + "\t" + o.object + "\t" + o.tool + "\n";
    for (const auto& [c, h] : o.uses) text += "use\t" + name + "\t" + c + "\t" + h + "\n";
    for (const auto& [c, h] : o.defines) text += "define\t" + name + "\t" + c + "\t" + h + "\n";
  }
  for (const auto& [file, o] : s.outputs) text += "output\t" + file + "\t" + o.key + "\t" + o.hash + "\n";
  if (!s.classdir.empty()) text += "classdir\t" + s.classdir + "\n";
  core::Replacement out(path);
  if (out.fd() < 0) return false;
  size_t done = 0;
  // write() may take only part of the text; done marks where the next call goes on.
  while (done < text.size()) {
    ssize_t put = ::write(out.fd(), text.data() + done, text.size() - done);
    if (put <= 0) return false;
    done += static_cast<size_t>(put);
  }
  return out.commit();
}

}  // namespace vek::driver

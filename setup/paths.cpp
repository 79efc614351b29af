#include "setup/paths.h"

#include <string_view>

#include "runtime/core/core.h"

namespace vek::setup {

Environment Environment::from_process() {
  Environment env;
  env.vekdir = core::getenv("VEKDIR").value_or("");
  env.home = core::getenv("HOME").value_or("");
  env.dos = core::getenv("COMSPEC").has_value();
  return env;
}

namespace {

std::string expand_from(std::string_view path, const Settings& s, const Environment& env, bool base) {
  struct Prefix {
    std::string_view text;
    int which;  // 0 HOME, 1 vedo-path, 2 VEKDIR
  };
  static constexpr Prefix kPrefixes[] = {{"~/", 0}, {"$VEDO/", 1}, {"$VEKDIR/", 2}};
  for (const auto& p : kPrefixes) {
    if (!path.starts_with(p.text)) continue;
    std::string_view rest = path.substr(p.text.size());
    std::string head;
    switch (p.which) {
      case 0: head = env.home; break;
      // The base directory is expanded once: a vedo-path that names $VEDO
      // itself stays as it is instead of recurring.
      case 1:
        if (base) return std::string(path);
        head = expand_from(s.text(kVedoPath), s, env, true);
        break;
      default: head = env.vekdir; break;
    }
    return head.append("/").append(rest);
  }
  return std::string(path);
}

}  // namespace

std::string expand(const char* path, const Settings& s, const Environment& env) {
  return expand_from(path, s, env, false);
}

}  // namespace vek::setup

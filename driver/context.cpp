/*
 * Locates the installation and the tools relative to the running executable, with the environment
 * as the other source, and writes the driver's messages. The constructor finds the executable's
 * directory once; the lookups use it later and throw Error when they come up empty.
 */
#include "driver/context.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include "driver/files.h"
#include "driver/process.h"
#include "runtime/core/core.h"

namespace vek::driver {

namespace {

bool holds_installation(const std::string& dir) { return exists(dir + "/classes/CLASSNDX"); }

std::string absolute(const std::string& path) {
  char buf[PATH_MAX];
  return ::realpath(path.c_str(), buf) ? std::string(buf) : path;
}

}  // namespace

void say(std::string_view text) {
  std::string line = "vk: ";
  line += text;
  line += '\n';
  core::write_all(2, line);
}

Context::Context(bool verbose) : verbose_(verbose) {
  char buf[PATH_MAX];
  // readlink writes no terminating NUL, so the string is built from the length. On failure bin_
  // stays empty, and the lookups skip the places beside vk.
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n > 0) bin_ = dir_of(std::string(buf, static_cast<size_t>(n)));
}

const std::string& Context::installation() {
  // The first answer is kept, so a later change of VEKDIR has no effect on this Context.
  if (!vekdir_.empty()) return vekdir_;
  if (const char* v = ::getenv("VEKDIR"); v && *v) {
    // A VEKDIR that is set but wrong ends the command; it does not fall through to the trees
    // beside vk.
    if (!holds_installation(v))
      throw Error{1, "VEKDIR is " + std::string(v) + ", which holds no VEK installation (classes/CLASSNDX)"};
    vekdir_ = absolute(v);
    return vekdir_;
  }
  // An installed vk sits in bin/ of the tree; the one of a build directory
  // beside the tree it assembles (build/bin and build/vek).
  for (const char* up : {"/..", "/../vek"}) {
    if (!bin_.empty() && holds_installation(bin_ + up)) {
      vekdir_ = absolute(bin_ + up);
      return vekdir_;
    }
  }
  throw Error{1, "no VEK installation found: set VEKDIR to the tree that holds classes/ and lib/"};
}

std::string Context::tool(const std::string& name) const {
  if (!bin_.empty() && executable(bin_ + "/" + name)) return bin_ + "/" + name;
  std::string found = find_on_path(name);
  if (found.empty()) throw Error{1, "cannot find " + name + " (neither beside vk nor on PATH)"};
  return found;
}

void Context::note(std::string_view step) const {
  if (verbose_) say(step);
}

}  // namespace vek::driver

// Where vk finds its tools and the installation, how it reports, and the
// failure that ends a command.
#pragma once

#include <string>
#include <string_view>

namespace vek::driver {

// Ends the command: `message` is written as one line "vk: message" and vk
// exits with `status`.
struct Error {
  int status;
  std::string message;
};

// One line "vk: text" on standard error.
void say(std::string_view text);

class Context {
 public:
  explicit Context(bool verbose);

  // The installation (VEKDIR, else the tree beside vk's own directory);
  // an Error when there is none.
  const std::string& installation();
  // A tool beside vk, else along PATH; an Error when there is none.
  std::string tool(const std::string& name) const;
  // With -v, each step before it runs.
  void note(std::string_view step) const;

 private:
  bool verbose_;
  std::string bin_, vekdir_;
};

}  // namespace vek::driver

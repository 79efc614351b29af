// vedoconf reading the rc file or colour set in the fuzz input, expanding
// the paths it names, and writing back what it read.
#include "fuzz/harness.h"
#include "setup/paths.h"
#include "setup/rc_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vek::setup;
  vek::fuzz::Input in(data, size);
  const FileKind kind = in.choose(2) == 0 ? FileKind::Config : FileKind::ColorSet;
  const vek::fuzz::Run sandboxed({});
  vek::fuzz::put_file("vedo.rc", in.bytes);
  Settings s;
  if (read_settings("vedo.rc", s).status == ReadResult::CannotOpen) return 0;
  const Environment env{"/vek", "/home", kind == FileKind::ColorSet};
  for (int k = 0; k < kKeyCount; ++k)
    if (kKeys[k].type == Type::Text) expand(s.text(static_cast<Key>(k)), s, env);
  write_settings("saved.rc", s, kind);
  return 0;
}

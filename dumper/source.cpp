#include "dumper/source.h"

#include "vcode/vcode.h"

namespace vek::dumper {

bool Source::open(const char* path) {
  replay_ = kInitBytes;
  if (!path) return in_.attach(0, buffer_, sizeof buffer_, io::kRead) == 0;
  return in_.open(path, buffer_, sizeof buffer_, io::kRead) == 0;
}

void Source::close() { in_.close(); }

bool Source::error(Report& report, Message what, str::Arg arg) {
  if (in_.failed()) return report.error(count_, Message::ReadFailed);
  return report.error(count_, what, arg);
}

Start Source::start(Report& report) {
  count_ = 0;
  has_header_ = false;
  header_[0] = '\0';
  int c = next();
  if (c < 0) return ended(report) ? Start::Empty : Start::Failed;
  if (c == '#') {
    size_t n = 0;
    header_[n++] = '#';
    while (n < kHeaderMax) {
      c = next();
      if (c < 0 || c == '\n') break;
      header_[n++] = static_cast<char>(c);
    }
    header_[n] = '\0';
    has_header_ = true;
    c = next();
  }
  if (c != vcode::kMagic) {
    error(report, Message::NotVcode);
    return Start::Failed;
  }
  version_ = word();
  if (version_ != vcode::kVersion) {
    error(report, Message::Version, version_);
    return Start::Failed;
  }
  init_[0] = vcode::kMagic;
  init_[1] = static_cast<uint8_t>(version_);
  init_[2] = static_cast<uint8_t>(version_ >> 8);
  replay_ = 0;
  return Start::Vcode;
}

}  // namespace vek::dumper

#include "dumper/source.h"

#include "runtime/core/core.h"
#include "vcode/vcode.h"

namespace vek::dumper {

bool Source::open(const char* path) {
  fd_ = path ? core::open(path, 0) : 0;
  if (fd_ < 0) return false;
  in_.emplace(fd_, vcode::Past::Fill);
  offset_ = 0;
  return true;
}

void Source::close() {
  if (fd_ >= 0) core::close(fd_);
  fd_ = -1;
}

bool Source::error(Report& report, Message what, str::Arg arg) {
  if (in_->failed()) return report.error(count(), Message::ReadFailed);
  return report.error(count(), what, arg);
}

Start Source::start(Report& report) {
  reset_count();
  has_header_ = false;
  switch (in_->header(vcode::kDumpHeaderLimit, &header_)) {
    case vcode::Header::Empty: return ended(report) ? Start::Empty : Start::Failed;
    case vcode::Header::None: break;
    // A line without its LF among the first bytes is the header all the same.
    case vcode::Header::Line:
    case vcode::Header::TooLong: has_header_ = true; break;
  }
  if (in_->get() != vcode::kMagic) {
    error(report, Message::NotVcode);
    return Start::Failed;
  }
  in_->word(version_);
  if (version_ != vcode::kVersion) {
    error(report, Message::Version, version_);
    return Start::Failed;
  }
  // The file is read once: the bytes of INIT are given back rather than
  // sought back to, which a pipe cannot do, and so count twice.
  in_->unget(kInitBytes);
  offset_ += kInitBytes;
  return Start::Vcode;
}

}  // namespace vek::dumper

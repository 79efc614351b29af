// What every HTML page begins and ends with: the frame (HTML, HEAD with
// TITLE, META and STYLE elements, BODY), the title heading and the banner.
#pragma once

#include <string_view>

#include "sdfmt/htmlize.h"
#include "sdfmt/options.h"
#include "sdfmt/output.h"
#include "sdfmt/reader.h"

namespace vek::sdfmt {

class Frame {
 public:
  // keywords: the open keyword file, or null.
  Frame(const Settings& s, Htmlizer& html, LineReader* keywords) : s_(s), html_(html), keywords_(keywords) {}

  // The keyword META elements go into the first page only.
  void start(Sink& out, std::string_view title, bool first_page);
  void end(Sink& out);

 private:
  void head(Sink& out, std::string_view title, bool first_page);
  void banner(Sink& out);

  const Settings& s_;
  Htmlizer& html_;
  LineReader* keywords_;
};

}  // namespace vek::sdfmt

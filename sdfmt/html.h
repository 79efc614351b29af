// The document as HTML: numbered headings with their anchors, and the
// blocks with their tags.
#pragma once

#include <string_view>

#include "sdfmt/anchors.h"
#include "sdfmt/explode.h"
#include "sdfmt/htmlize.h"
#include "sdfmt/options.h"
#include "sdfmt/structure.h"
#include "sdfmt/toc.h"

namespace vek::sdfmt {

class HtmlWriter : public Handler {
 public:
  // index: where the headings go for the table of contents, or null.
  HtmlWriter(const Settings& s, Htmlizer& html, Pages& pages, Index* index)
      : s_(s), html_(html), pages_(pages), index_(index) {}

  void title(std::string_view text) override { pages_.start(text); }
  void heading(const Heading& h) override;
  void open(Block b) override;
  void close(Block b) override;
  void line(LineKind kind, std::string_view text) override;
  void empty_line() override {}
  void end() override { pages_.finish(index_, html_); }

 private:
  void row(Sink& out, std::string_view text);
  void cell(Sink& out, std::string_view field);

  const Settings& s_;
  Htmlizer& html_;
  Pages& pages_;
  Index* index_;
  Number number_{s_.first, 0, 0};
  bool omit_next_ = false;  // the next subheading is a section's first
  bool first_row_ = false;
};

}  // namespace vek::sdfmt

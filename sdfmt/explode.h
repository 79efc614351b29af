// The pages a run writes and which of them takes the body now: standard
// output, the work file while a table of contents is pending, and in
// explode mode "index.html" and one file per section (per subsection with
// -xx). A page file replaces its old version only once it is complete.
#pragma once

#include <memory>
#include <string_view>

#include "sdfmt/anchors.h"
#include "sdfmt/frame.h"
#include "sdfmt/output.h"
#include "sdfmt/reader.h"
#include "runtime/core/replace.h"
#include "sdfmt/toc.h"
#include "sdfmt/workfile.h"

namespace vek::sdfmt {

class Pages {
 public:
  // work: the created work file when a table of contents is wanted.
  Pages(const Settings& s, Frame& frame, Sink& out, WorkFile* work)
      : s_(s), frame_(frame), out_(out), work_(work) {}

  // Called with the title, before any other text.
  void start(std::string_view title);
  Sink& body() { return *body_; }
  // Explode mode: the page named after n begins.
  void begin(const Number& n);
  // Ends the last page and writes the first one, with the table of
  // contents of index (null without one) and the work file's copy.
  void finish(const Index* index, Htmlizer& html);
  // After a failure: a page being written leaves its old version alone.
  void abandon();

 private:
  Sink& open_page(const char* name);
  void end_page();
  void copy_work_file(Sink& to);

  const Settings& s_;
  Frame& frame_;
  Sink& out_;
  WorkFile* work_;
  Sink work_sink_;
  std::unique_ptr<core::Replacement> page_;
  Sink page_sink_;
  Sink* body_ = nullptr;
  char title_[kLineBytes + 1];
  size_t title_length_ = 0;
};

}  // namespace vek::sdfmt

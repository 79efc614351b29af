#include "sdfmt/formatter.h"

#include <memory>
#include <optional>

#include "sdfmt/explode.h"
#include "sdfmt/failure.h"
#include "sdfmt/frame.h"
#include "sdfmt/html.h"
#include "sdfmt/htmlize.h"
#include "sdfmt/output.h"
#include "sdfmt/reader.h"
#include "sdfmt/reformat.h"
#include "sdfmt/structure.h"
#include "sdfmt/toc.h"
#include "sdfmt/workfile.h"

namespace vek::sdfmt {

namespace {

// Everything a run holds, in one place, so that a failure anywhere can
// clean up what exists.
struct Run {
  explicit Run(const Settings& s) : s(s), html(s.standout, s.font) {}

  void html_output() {
    LineReader* kw = nullptr;
    if (s.keywords) {
      if (!keywords.open(s.keywords)) fail(Message::KeywordFile);
      kw = &keywords;
    }
    const bool toc = s.toc;
    if (toc && !work.create()) fail(Message::CreateWorkfile);
    frame.emplace(s, html, kw);
    pages.emplace(s, *frame, out, toc ? &work : nullptr);
    HtmlWriter writer(s, html, *pages, toc ? &index : nullptr);
    Structure(writer).read(in);
  }

  void reformat() {
    Reformatter writer(s, out);
    Structure(writer).read(in);
  }

  const Settings& s;
  Sink out;
  LineReader in, keywords;
  WorkFile work;
  Htmlizer html;
  Index index;
  std::optional<Frame> frame;
  std::optional<Pages> pages;
};

}  // namespace

int run(const Settings& s, core::Diagnostics& diag) {
  // The index alone is 8 KBytes: the run's state does not go on the stack.
  auto r = std::make_unique<Run>(s);
  r->out.attach(1, s.indent);
  r->in.attach(0);
  try {
    if (s.html)
      r->html_output();
    else
      r->reformat();
    r->out.flush();
    return 0;
  } catch (const Failure& f) {
    if (r->pages) r->pages->abandon();
    r->work.remove();
    r->out.flush_quietly();
    report(diag, f.message);
  }
  return 1;
}

}  // namespace vek::sdfmt

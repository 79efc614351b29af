/*
 * Collects headings in fixed arrays and later writes them as a list of links. Entries must be
 * added in document order, because the link targets of an exploded document are counted from the
 * position in the index, not taken from the stored number.
 */
#include "sdfmt/toc.h"

#include "sdfmt/failure.h"
#include "runtime/classlib/vstring.h"

namespace vek::sdfmt {

void Index::add(const Number& n, bool section, std::string_view text) {
  if (count_ == kMaxEntries) fail(Message::TooManyHeaders);
  // used_ never exceeds kIndexSpace, so the subtraction cannot wrap. Both checks come before
  // anything is stored and rely on fail not returning.
  if (kIndexSpace - used_ < text.size() + 1) fail(Message::IndexSpace);
  Entry& e = entries_[count_++];
  e = {n, section, static_cast<uint16_t>(used_), static_cast<uint16_t>(text.size())};
  for (char c : text) text_[used_++] = c;
  text_[used_++] = '\0';
}

// Advances counters, so it must run once for each entry, in order. With explode neither 0 nor 2, a
// section links to its page, and its second subsection to that page followed by #2.
void Index::link(Sink& out, Htmlizer& html, const Entry& e, Number& counters, const Settings& s) const {
  std::string_view text(text_ + e.offset, e.length);
  if (e.section) {
    ++counters.section;
    counters.sub = 0;
  } else {
    ++counters.sub;
  }
  out.put("<A href=\"");
  if (!s.explode) {
    out.put('#');
    // The anchor the heading received: its number, or its short name.
    if (s.short_anchors)
      out.put(anchor_name(e.number, e.section, s));
    else
      out.put(text.substr(0, text.find(' ')));
  } else if (s.explode == 2) {
    out.put(page_name(counters));
  } else if (e.section) {
    out.put(page_name({counters.first, counters.section, 0}));
  } else if (counters.section == 0) {
    // Before the first section no section page exists: the subsection
    // stands in the index page itself.
    out.putf("#%D", {counters.sub});
  } else {
    out.putf("%S#%D", {page_name({counters.first, counters.section, 0}), counters.sub});
  }
  out.put("\">");
  if (e.section) out.put("<B>");
  html.write(out, text);
  if (e.section) out.put("</B>");
  out.line("</A><BR>");
}

void Index::write(Sink& out, Htmlizer& html, const Settings& s) const {
  if (empty()) return;
  out.end();
  out.line("<!-- BEGIN TOC -->");
  out.line("<P>");
  Number counters{s.first, 0, 0};
  for (int i = 0; i < count_; ++i) link(out, html, entries_[i], counters, s);
  out.line("</P>");
  out.line("<!-- END TOC -->");
}

}  // namespace vek::sdfmt

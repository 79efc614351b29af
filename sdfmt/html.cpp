/*
 * Turns the Handler calls into tags on the current page. heading counts sections and subheadings,
 * may switch the page through Pages, and uses one numbered text for both the index and the
 * heading. The body is asked for anew at each call, because a heading may have changed it. open
 * sets first_row_ for a table and row clears it, which is how cell knows a heading row.
 */
#include "sdfmt/html.h"

#include <string>

namespace vek::sdfmt {

namespace {

struct Tags {
  const char* open;
  const char* close;
};

// Indexed by Block.
constexpr Tags kTags[] = {
    {"", ""},
    {"<P>", "</P>"},
    {"<UL>", "</UL>"},
    {"<PRE>", "</PRE>"},
    {"<TABLE border=1 cellspacing=0>", "</TABLE>"},
};

}  // namespace

void HtmlWriter::heading(const Heading& h) {
  if (h.section) {
    ++number_.section;
    number_.sub = 0;
    omit_next_ = s_.omit_first;
    if (s_.explode) pages_.begin(number_);
  } else {
    // With -o a section's first subheading disappears, number and all.
    if (omit_next_) {
      // number_.sub stays untouched, so the section's second subheading becomes subheading 1.
      omit_next_ = false;
      return;
    }
    ++number_.sub;
    if (s_.explode == 2) pages_.begin(number_);
  }
  std::string text = number_text(number_, h.section);
  text += ' ';
  text += h.text;
  if (index_) index_->add(number_, h.section, text);
  // Fetched only now, since begin may have moved the body to a new page.
  Sink& out = pages_.body();
  out.put(h.section ? "<H2>" : "<H3>");
  out.putf("<A name=\"%S\">", {anchor_name(number_, h.section, s_)});
  html_.write(out, text);
  out.line(h.section ? "</A></H2>" : "</A></H3>");
}

void HtmlWriter::open(Block b) {
  Sink& out = pages_.body();
  if (b == Block::Table) {
    first_row_ = true;
    if (s_.table_colours) {
      // close needs no such case, as both table forms end with the same tag.
      out.putf("<TABLE bgcolor=\"%S\" border=0 cellspacing=1 cellpadding=2>", {s_.table[2]});
      out.end();
      return;
    }
  }
  out.line(kTags[static_cast<int>(b)].open);
}

void HtmlWriter::close(Block b) { pages_.body().line(kTags[static_cast<int>(b)].close); }

void HtmlWriter::cell(Sink& out, std::string_view field) {
  const bool head = first_row_ && s_.table_headings;
  if (head)
    out.putf(" <TH bgcolor=\"%S\">", {s_.table[0]});
  else if (s_.table_colours)
    out.putf(" <TD bgcolor=\"%S\">", {s_.table[1]});
  else
    out.put(" <TD>");
  if (field == ".")
    out.put("&nbsp;");
  else
    html_.write(out, field);
  out.line(head ? "</TH>" : "</TD>");
}

void HtmlWriter::row(Sink& out, std::string_view text) {
  out.line("<TR>");
  for (size_t start = 0;;) {
    size_t tab = text.find('\t', start);
    // The last field has npos as its count and takes the rest; two tabs in a row give an empty
    // field between them.
    cell(out, text.substr(start, tab == std::string_view::npos ? tab : tab - start));
    if (tab == std::string_view::npos) break;
    start = tab + 1;
  }
  out.line("</TR>");
  first_row_ = false;
}

void HtmlWriter::line(LineKind kind, std::string_view text) {
  Sink& out = pages_.body();
  switch (kind) {
    case LineKind::Row: return row(out, text);
    case LineKind::Item: out.put(" <LI>"); break;
    case LineKind::Text:
    case LineKind::More:
    case LineKind::Pre: break;
  }
  html_.write(out, text);
  out.end();
}

}  // namespace vek::sdfmt

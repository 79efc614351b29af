/*
 * Writes the markup around a page's content straight to the Sink it is given. start and end both
 * test the frame setting, so the tags head opens are matched by those of end; the title heading
 * and the banner follow their own settings and can stand without a frame.
 */
#include "sdfmt/frame.h"

namespace vek::sdfmt {

void Frame::head(Sink& out, std::string_view title, bool first_page) {
  out.line("<HTML>");
  out.line("<HEAD>");
  out.put("<TITLE>");
  html_.plain(out, title);
  out.line("</TITLE>");
  out.put("<META name=\"description\" content=\"");
  html_.plain(out, title);
  out.line("\">");
  if (first_page && keywords_) {
    std::string_view line;
    // Reads the keyword file to its end, so a second pass would find nothing.
    while (keywords_->next(line)) {
      out.put("<META name=\"keywords\" content=\"");
      html_.plain(out, line);
      out.line("\">");
    }
  }
  for (int i = 0; i < s_.style_count; ++i) {
    out.putf("<STYLE>%S</STYLE>", {s_.styles[i]});
    out.end();
  }
  out.line("</HEAD>");
  // -C fills the three colours together, so testing the first is enough.
  if (s_.body[0]) {
    out.putf("<BODY bgcolor=\"%S\" text=\"%S\"", {s_.body[0], s_.body[1]});
    out.putf(" link=\"%S\" vlink=\"%S\">", {s_.body[2], s_.body[2]});
    out.end();
  } else {
    out.line("<BODY>");
  }
}

void Frame::banner(Sink& out) {
  out.put("<P><I>");
  out.put("This document has been automatically generated ");
  out.line("from a </I><B>structured document</B><I> using</I><BR>");
  out.put("<TT>VKSDFMT");
  for (const char* word : s_.words) {
    out.put(' ');
    html_.plain(out, word);
  }
  out.line("</TT></P>");
}

void Frame::start(Sink& out, std::string_view title, bool first_page) {
  if (s_.frame) head(out, title, first_page);
  if (s_.title) {
    out.put("<H1>");
    html_.write(out, title);
    out.line("</H1>");
  }
  if (s_.banner) banner(out);
}

void Frame::end(Sink& out) {
  if (!s_.frame) return;
  out.line("</BODY>");
  out.line("</HTML>");
}

}  // namespace vek::sdfmt

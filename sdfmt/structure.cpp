/*
 * Turns lines into handler calls: read() passes each line to feed(), which sorts it by its first
 * bytes, the count of empty lines before it and the block that is open. enter() closes the old
 * block before it opens another, so at most one is open. Code that calls feed() itself must call
 * end() last, or the last block stays open.
 */
#include "sdfmt/structure.h"

namespace vek::sdfmt {

void Structure::read(LineReader& in) {
  std::string_view line;
  while (in.next(line)) feed(line);
  end();
}

void Structure::enter(Block b) {
  if (open_ == b) return;
  if (open_ != Block::None) handler_.close(open_);
  open_ = b;
  if (b != Block::None) handler_.open(b);
}

void Structure::feed(std::string_view line) {
  if (!have_title_) {
    if (line.empty()) return;
    have_title_ = true;
    handler_.title(line);
    return;
  }
  // Whatever follows two empty lines is a heading, an empty line too.
  if (empties_ >= 2) {
    // Counting starts anew: of four empty lines the third is the heading and the fourth counts as
    // one.
    empties_ = 0;
    enter(Block::None);
    heading(line);
    return;
  }
  if (line.empty()) {
    enter(Block::None);
    ++empties_;
    handler_.empty_line();
    return;
  }
  empties_ = 0;
  if (line.find('\t') != std::string_view::npos) {
    enter(Block::Table);
    handler_.line(LineKind::Row, line);
  } else if (line[0] == '|' && (line.size() == 1 || line[1] == ' ')) {
    enter(Block::Pre);
    handler_.line(LineKind::Pre, line.substr(line.size() == 1 ? 1 : 2));
  } else if (line.starts_with("- ")) {
    enter(Block::List);
    handler_.line(LineKind::Item, line.substr(2));
  } else if (open_ == Block::List && line[0] != '-') {
    handler_.line(LineKind::More, line);
  } else {
    enter(Block::Paragraph);
    handler_.line(LineKind::Text, line);
  }
}

void Structure::heading(std::string_view line) {
  // Blank runs become single blanks.
  size_t n = 0;
  // n grows by at most one per byte, so a line that fits heading_ still fits when reduced.
  for (size_t i = 0; i < line.size(); ++i)
    if (line[i] != ' ' || n == 0 || heading_[n - 1] != ' ') heading_[n++] = line[i];
  std::string_view text(heading_, n);
  size_t blank = text.find(' ');
  // A single word is no number: it is the text of a subsection.
  if (blank == std::string_view::npos) {
    handler_.heading({false, text});
    return;
  }
  // A leading blank gives blank == 0; the test keeps text[-1] from being read.
  handler_.heading({blank > 0 && text[blank - 1] == ')', text.substr(blank + 1)});
}

void Structure::end() {
  enter(Block::None);
  handler_.end();
}

}  // namespace vek::sdfmt

// The structure of a document: the title, headings (the line after two
// empty lines), and blocks of paragraph, list, preformatted and table
// lines. Structure reads the lines and tells a Handler what it found; the
// HTML writer and the re-formatter are the two handlers.
#pragma once

#include <cstdint>
#include <string_view>

#include "sdfmt/reader.h"

namespace vek::sdfmt {

enum class Block : uint8_t { None, Paragraph, List, Pre, Table };

enum class LineKind : uint8_t {
  Text,  // a paragraph line
  Item,  // a list item; the text after "- "
  More,  // a list item's continuation line
  Pre,   // the text after "| "
  Row,   // a table row, tabs and all
};

struct Heading {
  bool section;           // the first word ends in ')'
  std::string_view text;  // blank runs reduced; without the number word
};

class Handler {
 public:
  virtual ~Handler() = default;
  virtual void title(std::string_view text) = 0;
  virtual void heading(const Heading& h) = 0;
  virtual void open(Block b) = 0;
  virtual void close(Block b) = 0;
  virtual void line(LineKind kind, std::string_view text) = 0;
  virtual void empty_line() = 0;
  // The input has ended; the open block is closed already.
  virtual void end() = 0;
};

class Structure {
 public:
  explicit Structure(Handler& handler) : handler_(handler) {}

  // Reads the whole document and ends it.
  void read(LineReader& in);
  void feed(std::string_view line);
  void end();

 private:
  void heading(std::string_view line);
  void enter(Block b);

  Handler& handler_;
  bool have_title_ = false;
  int empties_ = 0;  // consecutive empty lines
  Block open_ = Block::None;
  char heading_[kLineBytes + 1];
};

}  // namespace vek::sdfmt

/*
 * Reads the command line into Settings. kLetters gives each letter its argument count and its
 * Effect; core::scan_options walks the words and hands the options to the callback in parse, which
 * passes them to apply. apply changes the settings at once, so the effects of earlier letters
 * remain after a refusal. Settings keeps pointers to the argument words and not copies, so the
 * words must outlive it.
 */
#include "sdfmt/options.h"

#include "runtime/classlib/vstring.h"
#include "runtime/core/diagnostics.h"
#include "runtime/core/options.h"

namespace vek::sdfmt {

namespace {

// The value travels through core::Letter as its int id and is cast back in parse, so a new one
// needs both an entry in kLetters and a case in apply.
enum class Effect : uint8_t {
  Banner,
  Embed,
  Frame,
  Indent,
  Omit,
  Reformat,
  Short,
  Title,
  Explode,
  TableHeadings,
  Standout,
  First,
  Length,
  Keywords,
  Colours,
  Font,
  TableColours,
  Style,
};

// A letter and what it does; one with arguments takes the words that
// follow its word, however many letters come after it.
constexpr core::Letter flag(char letter, Effect e) {
  return {letter, core::Takes::Nothing, 0, static_cast<int>(e)};
}
constexpr core::Letter with(char letter, uint8_t words, Effect e) {
  return {letter, core::Takes::Words, words, static_cast<int>(e)};
}

// The word counts must cover what apply reads from arg: three for C and T, one for the other
// letters with arguments.
constexpr core::Letter kLetters[] = {
    flag('b', Effect::Banner),
    flag('e', Effect::Embed),
    flag('f', Effect::Frame),
    flag('i', Effect::Indent),
    flag('o', Effect::Omit),
    flag('r', Effect::Reformat),
    flag('s', Effect::Short),
    flag('t', Effect::Title),
    flag('x', Effect::Explode),
    flag('H', Effect::TableHeadings),
    flag('S', Effect::Standout),
    with('h', 1, Effect::First),
    with('l', 1, Effect::Length),
    with('k', 1, Effect::Keywords),
    with('C', 3, Effect::Colours),
    with('F', 1, Effect::Font),
    with('T', 3, Effect::TableColours),
    with('Y', 1, Effect::Style),
};

constexpr const char* kUsage[] = {
    "Usage: vksdfmt [-befior[r[r]]stx[x]HS] [-h#] [-l#] [-k file]",
    "              [-C b t l] [-F attr] [-T h d b] [-Y style]",
    "-b        print banner (generator message)",
    "-e        generate embeddable document (without TOC)",
    "-f        generate HTML frame (HTML,HEAD,BODY,etc)",
    "-h N      start H2 numbering at N",
    "-i        indent document (with -r)",
    "-k file   generate HTML keywords from 'file'",
    "-l len    set line length to len (with -r, default=64)",
    "-o        omit the first subheading of each section",
    "-r        re-format SD, do not generate HTML",
    "-rr[r]    more -r's re-format harder",
    "-s        generate short section anchor names",
    "-t        generate title (H1 heading)",
    "-x        explode the document into separate HTML files",
    "-xx       explode harder",
    "-C B T L  use these colors for Background, Text, Links",
    "-F attr   use this font Attribute for standout text (-S)",
    "-H        generate table headings",
    "-S        convert all-upper-case words to standout",
    "-T H D B  use these colors for table Headings, Data, Borders",
    "-Y style  add this CSS Style element to HTML header",
    "",
};

// The word as a decimal number from low to high, digits only.
bool number(const char* word, int low, int high, int& n) {
  // An empty word would otherwise pass as 0 wherever low is 0.
  if (!*word) return false;
  long v = 0;
  for (const char* p = word; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
    v = v * 10 + (*p - '0');
    // Checked after each digit, so v cannot overflow on a long word: with high 99, 100 stops at
    // its third digit. Leading zeros pass, and 007 is 7.
    if (v > high) return false;
  }
  if (v < low) return false;
  n = static_cast<int>(v);
  return true;
}

struct Range {
  int low, high;
};
// The upper ends also keep the casts in apply from losing bits.
constexpr Range kFirstRange{0, kMaxFirst}, kLengthRange{1, kMaxLineLength};

// Ok, or why the value is refused.
Parsed::Kind apply(Effect e, const char* const* arg, Settings& s) {
  int n = 0;
  switch (e) {
    case Effect::Banner: s.banner = true; break;
    // No letter turns toc on again, while f, x and C can bring the frame back.
    case Effect::Embed: s.toc = s.frame = false; break;
    case Effect::Frame: s.frame = true; break;
    case Effect::Indent: s.indent = true; break;
    case Effect::Omit: s.omit_first = true; break;
    case Effect::Reformat:
      // The first r leaves HTML, each further one re-formats harder.
      if (s.html)
        s.html = false;
      else if (s.level < 2)
        ++s.level;
      // -rrr comes through here three times: html off, level 1, level 2. A fourth r changes
      // nothing.
      break;
    case Effect::Short: s.short_anchors = true; break;
    case Effect::Title: s.title = true; break;
    case Effect::Explode:
      if (s.explode < 2) ++s.explode;
      s.frame = true;
      break;
    case Effect::TableHeadings: s.table_headings = true; break;
    case Effect::Standout: s.standout = true; break;
    case Effect::First:
      if (!number(arg[0], kFirstRange.low, kFirstRange.high, n)) return Parsed::BadNumber;
      s.first = static_cast<uint16_t>(n);
      break;
    case Effect::Length:
      if (!number(arg[0], kLengthRange.low, kLengthRange.high, n)) return Parsed::BadNumber;
      s.line_length = static_cast<int16_t>(n);
      break;
    case Effect::Keywords: s.keywords = arg[0]; break;
    case Effect::Colours:
      for (int i = 0; i < 3; ++i) s.body[i] = arg[i];
      s.frame = true;
      break;
    case Effect::Font: s.font = arg[0]; break;
    case Effect::TableColours:
      for (int i = 0; i < 3; ++i) s.table[i] = arg[i];
      s.table_colours = true;
      break;
    case Effect::Style:
      // Tested before storing: the 16th style fills the array and the 17th is refused.
      if (s.style_count == kMaxStyles) return Parsed::TooManyStyles;
      s.styles[s.style_count++] = arg[0];
      break;
  }
  return Parsed::Ok;
}

}  // namespace

Parsed parse(std::span<const char* const> args, Settings& s) {
  s.words = args;
  Parsed refused;
  size_t next = 0;
  const core::Scan scan = core::scan_options(
      args, kLetters,
      [&](const core::Option& o) {
        refused.kind = apply(static_cast<Effect>(o.letter.id), o.values.data(), s);
        if (refused.kind == Parsed::Ok) return 0;
        refused.letter = o.letter.letter;
        // Only h, l and Y can be refused and each takes one word, so values has a first element.
        refused.word = o.values[0];
        return -1;
      },
      next);
  // Looked at before scan, so that a refused value is told apart from a plain usage error.
  if (refused.kind != Parsed::Ok) return refused;
  return {scan == core::Scan::Ok && next == args.size() ? Parsed::Ok : Parsed::Usage};
}

// For BadNumber, which only h and l give, hence the two ranges: -l 300 yields "-l needs a number
// from 1 to 254: 300".
std::string refusal(const Parsed& p) {
  const Range r = p.letter == 'h' ? kFirstRange : kLengthRange;
  return str::format("-%C needs a number from %D to %D: %S", {p.letter, r.low, r.high, p.word});
}

void usage() { core::write_lines(2, kUsage); }

}  // namespace vek::sdfmt

/*
 * Walks the leading option words letter by letter, looks each up in the caller's table, gathers
 * what it takes and passes it to the caller's callback. The index moves on as following words are
 * consumed, so several letters of one word can each claim words in turn. The temporary directory
 * is found separately, from the first argument or the environment.
 */
#include "runtime/core/options.h"

#include <cstring>
#include <string_view>

#include "runtime/core/core.h"

namespace vek::core {

namespace {
const Letter* find(std::span<const Letter> table, char c) {
  for (const Letter& l : table)
    if (l.letter == c) return &l;
  return nullptr;
}
}  // namespace

Scan scan_options(std::span<const char* const> args, std::span<const Letter> table,
                  const std::function<int(const Option&)>& apply, size_t& next) {
  size_t i = 0;
  for (; i < args.size() && args[i][0] == '-'; ++i) {
    size_t word = i;
    // p stays in the word it began in while i moves over consumed words: in "-ab x y", with one
    // word each, a gets x and b gets y.
    for (const char* p = args[word] + 1; *p; ++p) {
      const Letter* l = find(table, *p);
      if (!l) {
        next = i;
        return Scan::Unknown;
      }
      std::span<const char* const> values;
      const char* rest = p + 1;
      // Lives only for this letter, so apply must not keep the span.
      const char* attached[1] = {rest};  // a value in the rest of the word
      if (l->takes == Takes::Value) {
        if (*rest) {
          values = attached;
        } else if (i + 1 < args.size()) {
          values = args.subspan(++i, 1);
        } else {
          next = i;
          return Scan::Missing;
        }
      } else if (l->takes == Takes::Words) {
        if (args.size() - (i + 1) < l->words) {
          next = i;
          return Scan::Missing;
        }
        values = args.subspan(i + 1, l->words);
        i += l->words;
      }
      Option o{*l, values, rest};
      int took = apply(o);
      if (took < 0) {
        next = i;
        return Scan::Unknown;
      }
      if (l->takes == Takes::Value) break;  // the word is used up
      p += took;
    }
  }
  next = i;
  return Scan::Ok;
}

std::string temp_directory(std::span<const char* const> args) {
  if (!args.empty()) {
    std::string_view first = args[0];
    if (first.starts_with("-T")) {
      // Joined to -T, even one character counts: "-Tx" gives "x", while "-T x" falls through to
      // TMP.
      if (first.size() > 2) return std::string(first.substr(2));
      if (args.size() > 1 && std::strlen(args[1]) >= 2) return args[1];
    }
  }
  if (auto tmp = getenv("TMP"); tmp && !tmp->empty()) return *tmp;
  return ".";
}

}  // namespace vek::core

// Reads format_cases.txt, the table of format cases that the C++ formatter
// and the VEK string class are both held to (its syntax is described at the
// top of the file).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "tests/harness/harness.h"

namespace vek::format_cases {

struct Arg {
  bool text = false;
  std::string bytes;  // a text argument
  uint16_t word = 0;  // a word argument
};

struct Row {
  int line = 0;
  unsigned size = 0;
  std::string format, expected;
  std::vector<Arg> args;
};

// The escapes of the table: \n \r \t \\ \xHH, and \e for no byte.
inline std::string bytes_of(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\') {
      out += field[i];
      continue;
    }
    char e = i + 1 < field.size() ? field[++i] : '\0';
    switch (e) {
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case '\\': out += '\\'; break;
      case 'e': break;
      case 'x':
        out += static_cast<char>(std::stoi(field.substr(i + 1, 2), nullptr, 16));
        i += 2;
        break;
      default: ADD_FAILURE() << "unknown escape \\" << e << " in " << field;
    }
  }
  return out;
}

inline std::vector<Row> load(const std::string& path) {
  auto text = test::read_file(path);
  EXPECT_TRUE(text) << path << " not found";
  std::vector<Row> rows;
  std::istringstream in(text.value_or(""));
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t bar; (bar = line.find('|', start)) != std::string::npos; start = bar + 1)
      fields.push_back(line.substr(start, bar - start));
    if (fields.size() < 3 || start != line.size()) {
      ADD_FAILURE() << path << ":" << n << ": not a case: " << line;
      continue;
    }
    Row r;
    r.line = n;
    r.size = static_cast<unsigned>(std::stoul(fields[0]));
    r.format = bytes_of(fields[1]);
    r.expected = bytes_of(fields[2]);
    for (size_t i = 3; i < fields.size(); ++i) {
      const std::string& a = fields[i];
      Arg arg;
      if (a.size() >= 2 && a.front() == '"' && a.back() == '"') {
        arg.text = true;
        arg.bytes = bytes_of(a.substr(1, a.size() - 2));
      } else {
        long v = a.rfind("0x", 0) == 0 ? std::stol(a.substr(2), nullptr, 16) : std::stol(a);
        arg.word = static_cast<uint16_t>(v);
      }
      r.args.push_back(std::move(arg));
    }
    rows.push_back(std::move(r));
  }
  return rows;
}

}  // namespace vek::format_cases

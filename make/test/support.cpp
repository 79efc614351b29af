/*
 * Fills a temporary directory, runs vkmake in it under a controlled environment and spells out the
 * texts it should write. A test writes its files first and dates them afterwards, because a later
 * write would renew the modification time. Failed system calls throw here, so a test does not go
 * on with a wrong setup.
 */
#include "make/test/support.h"

#include <sys/stat.h>
#include <sys/time.h>

#include <ctime>
#include <stdexcept>

namespace vek::make::test {

namespace t = vek::test;

void Workspace::write(const std::string& name, const std::string& bytes) const {
  t::write_file(file(name), bytes);
}

void Workspace::script(const std::string& name, const std::string& body) const {
  write(name, "#!/bin/sh\n" + body);
  if (chmod(file(name).c_str(), 0755) != 0) throw std::runtime_error("chmod failed: " + name);
}

void Workspace::date(const std::string& name, int year, int month, int day, int hour, int minute,
                     int second) const {
  // utimes needs an existing file; one already there keeps its contents.
  if (!t::exists(file(name))) write(name, "");
  struct tm tm {};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // Lets mktime find out whether daylight saving time applies.
  tm.tm_isdst = -1;
  struct timeval times[2] = {{mktime(&tm), 0}, {mktime(&tm), 0}};
  if (utimes(file(name).c_str(), times) != 0) throw std::runtime_error("utimes failed: " + name);
}

// 90 gives 01:30. From 1440 on the hour passes 23, and mktime carries it into the next day.
void Workspace::date(const std::string& name, int minutes) const {
  date(name, 2020, 1, 1, minutes / 60, minutes % 60, 0);
}

std::string Workspace::read(const std::string& name) const {
  return t::read_file(file(name)).value_or("<missing>");
}

t::RunResult vkmake(const Workspace& w, const std::vector<std::string>& args, const t::RunOptions& base) {
  t::RunOptions o = base;
  o.cwd = w.path();
  o.timeout_seconds = 20;
  if (!o.env.count("PATH")) o.env["PATH"] = "/usr/bin:/bin";
  // An inherited COMSPEC would switch vkmake to DOS mode.
  if (!o.env.count("COMSPEC")) o.unset.push_back("COMSPEC");
  std::vector<std::string> argv{t::tool("vkmake")};
  argv.insert(argv.end(), args.begin(), args.end());
  return t::run(argv, {}, o);
}

t::RunOptions env(std::map<std::string, std::string> variables) {
  t::RunOptions o;
  o.env = std::move(variables);
  return o;
}

std::string lines(const std::vector<std::string>& text) {
  std::string out;
  for (const auto& l : text) out += l + "\r\n";
  return out;
}

std::string error(int line, const std::string& message) {
  return "VKMAKE: " + std::to_string(line) + ": " + message + "\r\n";
}

}  // namespace vek::make::test

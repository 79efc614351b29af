/*
 * Builds the texts and argument lists for an unattended DOSBox run and reads back what the run
 * leaves. The exit code travels as a count of lines: status_lines writes the batch code that
 * produces them, and status_of counts them. Apart from find_file, which reads a directory, the
 * functions only put together or count their arguments.
 */
#include "driver/dosbox.h"

#include <dirent.h>
#include <strings.h>

namespace vek::driver::dosbox {

std::string config(const std::vector<Mount>& mounts, std::string_view batch, const std::string& captures) {
  std::string c;
  c += "[sdl]\nfullscreen=false\noutput=surface\nautolock=false\n";
  c += "[dosbox]\nmachine=svga_s3\nmemsize=16\ncaptures=" + captures + "\n";
  c += "[render]\nframeskip=10\n";
  c += "[cpu]\ncore=auto\ncputype=auto\ncycles=max\n";
  c += "[mixer]\nnosound=true\n";
  c += "[midi]\nmpu401=none\nmididevice=none\n";
  c += "[sblaster]\nsbtype=none\n[gus]\ngus=false\n";
  c += "[speaker]\npcspeaker=false\ntandy=off\ndisney=false\n";
  c += "[joystick]\njoysticktype=none\n";
  c += "[serial]\nserial1=disabled\nserial2=disabled\nserial3=disabled\nserial4=disabled\n";
  c += "[dos]\nxms=true\nems=true\numb=true\nkeyboardlayout=none\n";
  c += "[ipx]\nipx=false\n";
  c += "[autoexec]\n";
  for (const auto& m : mounts) c += std::string("mount ") + m.drive + " \"" + m.path + "\"\n";
  // The switch to C: fails unless one of the mounts has the drive letter c. The final exit closes
  // DOSBox once the called batch file returns.
  c += "c:\ncall " + std::string(batch) + "\nexit\n";
  return c;
}

std::string status_lines(std::string_view file) {
  std::string b;
  for (int code = 1; code <= 255; ++code) {
    // "if errorlevel N" holds for every code of N or more. A program that ends with 3 therefore
    // passes the tests for 1, 2 and 3 and leaves three lines, while 0 passes none.
    b += "if errorlevel " + std::to_string(code) + " echo " + std::to_string(code) + " >> ";
    b += file;
    b += "\r\n";
  }
  return b;
}

int status_of(std::string_view codes) {
  int n = 0;
  // Line ends are counted and the numbers are not parsed, so an empty text gives 0.
  for (char c : codes) n += c == '\n';
  return n;
}

std::string find_file(const std::string& dir, std::string_view name) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return {};
  std::string wanted(name), found;
  while (dirent* e = ::readdir(d)) {
    // The first match in directory order wins, should two names differ only in case.
    if (::strcasecmp(e->d_name, wanted.c_str()) == 0) {
      found = dir + "/" + e->d_name;
      break;
    }
  }
  ::closedir(d);
  return found;
}

std::vector<std::pair<std::string, std::string>> environment(const std::string& home) {
  return {
      {"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}, {"HOME", home}, {"PATH", "/usr/bin:/bin"}};
}

std::vector<std::string> command(const std::string& dosbox, const std::string& conf) {
  return {dosbox, "-conf", conf, "-noconsole", "-exit"};
}

}  // namespace vek::driver::dosbox

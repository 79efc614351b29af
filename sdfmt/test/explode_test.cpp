// Explode mode: one page per section (and per subsection with -xx), the
// index page with the table of contents, the names and links between them.
#include <gtest/gtest.h>

#include "sdfmt/test/sdfmt.h"

namespace {

using namespace vek::sdfmt::test;
using vek::test::read_file;
using vek::test::TempDir;

// Two sections, the first with two subsections. The number words here only tell a section from a
// subsection; the expected numbers come from counting, so "1 Install" becomes 1.1.1 and "2 Run"
// becomes 1.1.2.
const std::string kDoc = doc({"Manual", "", "Preface.", "", "", "1) Start", "", "Go.", "", "", "1 Install",
                              "", "", "2 Run", "", "", "2) Stop"});

// Builds a whole expected page around the body lines. The title is fixed, so this fits only
// documents titled "Manual". With keywords set, one more META line follows the description, for a
// keyword file that holds the single line "kw".
std::string page(std::initializer_list<std::string_view> body, bool keywords = false) {
  std::string p =
      lines({"<HTML>", "<HEAD>", "<TITLE>Manual</TITLE>", "<META name=\"description\" content=\"Manual\">"});
  if (keywords) p += lines({"<META name=\"keywords\" content=\"kw\">"});
  p += lines({"</HEAD>", "<BODY>"}) + lines(body) + lines({"</BODY>", "</HTML>"});
  return p;
}

// A page that was not written reads as "(missing)", so the comparison fails with a readable text.
std::string file(const TempDir& d, const char* name) { return read_file(d.file(name)).value_or("(missing)"); }

TEST(Explode, OnePagePerSection) {
  TempDir d;
  vek::test::write_file(d.file("kw"), "kw\n");
  auto r = vksdfmt({"-x", "-k", "kw"}, kDoc, d.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  // A page name is three numbers of two digits each: first number, section, subsection. Section
  // 1.1 is therefore 010100.html, and its subsections have no page of their own with a single x.
  EXPECT_EQ(entries(d.path()), (std::vector<std::string>{"010100.html", "010200.html", "index.html", "kw"}));
  EXPECT_EQ(
      file(d, "index.html"),
      page({"", "<!-- BEGIN TOC -->", "<P>", "<A href=\"010100.html\"><B>1.1 Start</B></A><BR>",
            "<A href=\"010100.html#1\">1.1.1 Install</A><BR>", "<A href=\"010100.html#2\">1.1.2 Run</A><BR>",
            "<A href=\"010200.html\"><B>1.2 Stop</B></A><BR>", "</P>", "<!-- END TOC -->", "<P>", "Preface.",
            "</P>"},
           true));
  // The subsections' anchors are their numbers alone; keywords stay on
  // the first page.
  EXPECT_EQ(file(d, "010100.html"),
            page({"<H2><A name=\"1.1\">1.1 Start</A></H2>", "<P>", "Go.", "</P>",
                  "<H3><A name=\"1\">1.1.1 Install</A></H3>", "<H3><A name=\"2\">1.1.2 Run</A></H3>"}));
  EXPECT_EQ(file(d, "010200.html"), page({"<H2><A name=\"1.2\">1.2 Stop</A></H2>"}));
}

TEST(Explode, HarderGivesEachSubsectionItsPage) {
  TempDir d;
  // The first number 12 goes into the page names in decimal even with -s, which shortens only the
  // anchors.
  auto r = vksdfmt({"-xx", "-h", "12", "-s"}, kDoc, d.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(entries(d.path()), (std::vector<std::string>{"120100.html", "120101.html", "120102.html",
                                                         "120200.html", "index.html"}));
  // Compare the index of the test above: a subsection's link now names a page, 120101.html, where
  // it was an anchor inside the section's page.
  EXPECT_EQ(
      file(d, "index.html"),
      page({"", "<!-- BEGIN TOC -->", "<P>", "<A href=\"120100.html\"><B>12.1 Start</B></A><BR>",
            "<A href=\"120101.html\">12.1.1 Install</A><BR>", "<A href=\"120102.html\">12.1.2 Run</A><BR>",
            "<A href=\"120200.html\"><B>12.2 Stop</B></A><BR>", "</P>", "<!-- END TOC -->", "<P>", "Preface.",
            "</P>"}));
  // 12 is C when counted in 0-9A-Z, so section 12.1 gets the anchor C1. The heading text still
  // shows the decimal number.
  EXPECT_EQ(file(d, "120100.html"), page({"<H2><A name=\"C1\">12.1 Start</A></H2>", "<P>", "Go.", "</P>"}));
  EXPECT_EQ(file(d, "120101.html"), page({"<H3><A name=\"1\">12.1.1 Install</A></H3>"}));
  EXPECT_EQ(file(d, "120102.html"), page({"<H3><A name=\"2\">12.1.2 Run</A></H3>"}));
  EXPECT_EQ(file(d, "120200.html"), page({"<H2><A name=\"C2\">12.2 Stop</A></H2>"}));
}

TEST(Explode, SubsectionsBeforeTheFirstSection) {
  // A subsection before any section counts in section 0, hence 1.0.1 below.
  const std::string d = doc({"Manual", "", "", "a Early", "", "", "1) Start"});
  TempDir x;
  vksdfmt({"-x"}, d, x.path());
  // With -x they stand in the index page, and so do their links.
  EXPECT_EQ(file(x, "index.html"),
            page({"", "<!-- BEGIN TOC -->", "<P>", "<A href=\"#1\">1.0.1 Early</A><BR>",
                  "<A href=\"010100.html\"><B>1.1 Start</B></A><BR>", "</P>", "<!-- END TOC -->",
                  "<H3><A name=\"1\">1.0.1 Early</A></H3>"}));
  TempDir xx;
  vksdfmt({"-xx"}, d, xx.path());
  // Section 0 has no heading and so no page 010000.html; its subsection 1.0.1 gets 010001.html.
  EXPECT_EQ(entries(xx.path()), (std::vector<std::string>{"010001.html", "010100.html", "index.html"}));
  EXPECT_EQ(file(xx, "010001.html"), page({"<H3><A name=\"1\">1.0.1 Early</A></H3>"}));
}

TEST(Explode, WithoutTableOfContentsOrFrame) {
  TempDir d;
  // -x turns the frame on and the -e after it off again.
  auto r = vksdfmt({"-xe", "-t"}, kDoc, d.path());
  EXPECT_EQ(r.status, 0);
  // Neither page() nor a table of contents here: the -e takes both away, and -t puts the title
  // heading at the top.
  EXPECT_EQ(file(d, "index.html"), lines({"<H1>Manual</H1>", "<P>", "Preface.", "</P>"}));
  // The title heading stands on a section's page too, not just on the index.
  EXPECT_EQ(file(d, "010200.html"), lines({"<H1>Manual</H1>", "<H2><A name=\"1.2\">1.2 Stop</A></H2>"}));
}

TEST(Explode, PagesReplaceOldOnesWhole) {
  TempDir d;
  // Both kinds of page have an old file in the way: the index and a section's page.
  vek::test::write_file(d.file("index.html"), "old index");
  vek::test::write_file(d.file("010200.html"), "old page");
  auto r = vksdfmt({"-x"}, kDoc, d.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(file(d, "010200.html"), page({"<H2><A name=\"1.2\">1.2 Stop</A></H2>"}));
  // Only the change matters here; the exact text of an index is compared in OnePagePerSection.
  EXPECT_NE(file(d, "index.html"), "old index");
  // The full list shows that replacing the old files leaves no extra file beside the pages.
  EXPECT_EQ(entries(d.path()), (std::vector<std::string>{"010100.html", "010200.html", "index.html"}));
}

TEST(Explode, IndentationReachesEveryPage) {
  TempDir d;
  // The title is "M" and every line has a tab in front, so page() cannot build the expected text
  // and the head and tail are spelled out below.
  auto r = vksdfmt({"-xi"}, doc({"M", "", "Pre.", "", "", "1) S"}), d.path());
  EXPECT_EQ(r.status, 0);
  // The index page's body comes from the work file, the section's from
  // its own page: both with a tab before every line.
  const std::string head = lines({"\t<HTML>", "\t<HEAD>", "\t<TITLE>M</TITLE>",
                                  "\t<META name=\"description\" content=\"M\">", "\t</HEAD>", "\t<BODY>"});
  const std::string tail = lines({"\t</BODY>", "\t</HTML>"});
  // The empty line before the table of contents gets its tab as well.
  EXPECT_EQ(file(d, "index.html"), head +
                                       lines({"\t", "\t<!-- BEGIN TOC -->", "\t<P>",
                                              "\t<A href=\"010100.html\"><B>1.1 S</B></A><BR>", "\t</P>",
                                              "\t<!-- END TOC -->", "\t<P>", "\tPre.", "\t</P>"}) +
                                       tail);
  EXPECT_EQ(file(d, "010100.html"), head + lines({"\t<H2><A name=\"1.1\">1.1 S</A></H2>"}) + tail);
}

}  // namespace

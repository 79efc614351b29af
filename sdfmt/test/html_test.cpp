// Documents and the HTML they become: blocks, headings, text, the page
// frame and the table of contents.
#include <gtest/gtest.h>

#include "sdfmt/test/sdfmt.h"

namespace {

using namespace vek::sdfmt::test;

// -e leaves out the frame and the table of contents: the body alone.
TEST(Blocks, EachKindWithItsTags) {
  // A case holds a description, the arguments, the input and the expected output. Leading blanks
  // and tabs have to be gone before Structure::feed() looks at a line: with its tab, " \t two  "
  // would be a table row, and "  - item" would not start with a dash. A tab inside or at the end
  // stays and splits cells, so "\tx y\t" is the cell "x y" and an empty one. "-5 degrees" closes
  // the list because a line that starts with a dash is not taken as a continuation.
  const Case cases[] = {
      {"paragraph lines, the title skipped, leading blanks and tabs dropped, trailing ones kept",
       {"-e"},
       doc({"Title", "", "one line", " \t two  ", "", "next"}),
       lines({"<P>", "one line", "two  ", "</P>", "<P>", "next", "</P>"})},
      {"a list item with a continuation line, closed by an empty line",
       {"-e"},
       doc({"T", "- first item", "goes on", "- second", "", "after"}),
       lines({"<UL>", " <LI>first item", "goes on", " <LI>second", "</UL>", "<P>", "after", "</P>"})},
      {"preformatted lines keep their blanks; a lone bar is an empty one",
       {"-e"},
       doc({"T", "| a   b", "|", "|  indented"}),
       lines({"<PRE>", "a   b", "", " indented", "</PRE>"})},
      {"two tabs make three cells; a lone dot is a blank cell, nothing an empty one; a leading tab goes",
       {"-e"},
       doc({"T", "a\tb\t.", "\tx y\t"}),
       lines({"<TABLE border=1 cellspacing=0>", "<TR>", " <TD>a</TD>", " <TD>b</TD>", " <TD>&nbsp;</TD>",
              "</TR>", "<TR>", " <TD>x y</TD>", " <TD></TD>", "</TR>", "</TABLE>"})},
      {"a line of another kind closes the open block",
       {"-e"},
       doc({"T", "para", "- item", "| pre", "a\tb", "para again"}),
       lines({"<P>", "para", "</P>", "<UL>", " <LI>item", "</UL>", "<PRE>", "pre", "</PRE>",
              "<TABLE border=1 cellspacing=0>", "<TR>", " <TD>a</TD>", " <TD>b</TD>", "</TR>", "</TABLE>",
              "<P>", "para again", "</P>"})},
      {"inside a list a dash without a blank, a bar line or a tab is no continuation",
       {"-e"},
       doc({"T", "- item", "-5 degrees", "- item", "| code", "- item", "x\ty"}),
       lines({"<UL>",       " <LI>item",   "</UL>",       "<P>",
              "-5 degrees", "</P>",        "<UL>",        " <LI>item",
              "</UL>",      "<PRE>",       "code",        "</PRE>",
              "<UL>",       " <LI>item",   "</UL>",       "<TABLE border=1 cellspacing=0>",
              "<TR>",       " <TD>x</TD>", " <TD>y</TD>", "</TR>",
              "</TABLE>"})},
      {"a bar or dash not followed by a blank starts no block of its own",
       {"-e"},
       doc({"T", "|x", "-", "  - item"}),
       lines({"<P>", "|x", "-", "</P>", "<UL>", " <LI>item", "</UL>"})},
      {"empty lines before the title are skipped; CR LF line ends are dropped",
       {"-e"},
       "\r\n  \n\nTitle\r\n\r\ntext\r\n",
       lines({"<P>", "text", "</P>"})},
      {"a last line without a line end", {"-e"}, "T\nlast", lines({"<P>", "last", "</P>"})},
  };
  // The cases share no state, so new ones can go anywhere in the list.
  for (const Case& c : cases) check(c);
}

TEST(Blocks, TableColoursAndHeadings) {
  // One table of two rows, used by the cases below. The first case appends an empty line and
  // another row; the empty line closes the table, so "e1\te2" opens a second one and is a first
  // row again, with TH cells of its own.
  const std::string table = doc({"T", "h1\th2", "d1\t."});
  // -T takes its colours in the order headings, data, borders. The border colour is the background
  // of the whole table and shows through the one-pixel spacing between the cells, which is why
  // border is 0 there. Without -H there are no heading cells, so "red" appears nowhere in the
  // second case. In "-eHT" the letters share one word, and the three words after it go to T, the
  // only one of them that takes arguments.
  const Case cases[] = {
      {"-H: the first row of each table holds headings in the heading colour",
       {"-e", "-H"},
       table + doc({"", "e1\te2"}),
       lines({"<TABLE border=1 cellspacing=0>", "<TR>", " <TH bgcolor=\"#C0C0C0\">h1</TH>",
              " <TH bgcolor=\"#C0C0C0\">h2</TH>", "</TR>", "<TR>", " <TD>d1</TD>", " <TD>&nbsp;</TD>",
              "</TR>", "</TABLE>", "<TABLE border=1 cellspacing=0>", "<TR>",
              " <TH bgcolor=\"#C0C0C0\">e1</TH>", " <TH bgcolor=\"#C0C0C0\">e2</TH>", "</TR>", "</TABLE>"})},
      {"-T: the border colour behind the table, the data colour in each cell",
       {"-e", "-T", "red", "green", "blue"},
       table,
       lines({"<TABLE bgcolor=\"blue\" border=0 cellspacing=1 cellpadding=2>", "<TR>",
              " <TD bgcolor=\"green\">h1</TD>", " <TD bgcolor=\"green\">h2</TD>", "</TR>", "<TR>",
              " <TD bgcolor=\"green\">d1</TD>", " <TD bgcolor=\"green\">&nbsp;</TD>", "</TR>", "</TABLE>"})},
      {"-H with -T",
       {"-eHT", "red", "green", "blue"},
       table,
       lines({"<TABLE bgcolor=\"blue\" border=0 cellspacing=1 cellpadding=2>", "<TR>",
              " <TH bgcolor=\"red\">h1</TH>", " <TH bgcolor=\"red\">h2</TH>", "</TR>", "<TR>",
              " <TD bgcolor=\"green\">d1</TD>", " <TD bgcolor=\"green\">&nbsp;</TD>", "</TR>", "</TABLE>"})},
  };
  for (const Case& c : cases) check(c);
}

// Numbers are counted, not read from the document. A new section starts its subsections at 1
// again: after 1.1.2 comes section 1.2, and "9 Sub" in it is 1.2.1.
TEST(Headings, NumbersAnchorsAndText) {
  // "7) First  section " loses its number word, its two inner blanks become one, and the single
  // blank at the end stays. After two empty lines "- not a list" is a heading whose number word is
  // the dash. Of the three empty lines behind it the third is a heading without text, 1.0.2, and
  // since the count starts again there, "a\tb" is a table. With -s, 35 is Z, the highest digit, so
  // 35.1.2 gets the anchor Z12. With -o the text under a dropped subheading stays, and a
  // subheading before the first section is not dropped.
  const Case cases[] = {
      {"a closing parenthesis starts a section, another number word a subsection",
       {"-e"},
       doc({"T", "", "", "7) First  section ", "", "text", "", "", "7.3 A   sub", "", "", "x Another", "", "",
            "2) Second", "", "", "9 Sub"}),
       lines({"<H2><A name=\"1.1\">1.1 First section </A></H2>", "<P>", "text", "</P>",
              "<H3><A name=\"1.1.1\">1.1.1 A sub</A></H3>", "<H3><A name=\"1.1.2\">1.1.2 Another</A></H3>",
              "<H2><A name=\"1.2\">1.2 Second</A></H2>", "<H3><A name=\"1.2.1\">1.2.1 Sub</A></H3>"})},
      {"-h sets the first number; a subsection before any section is in section 0",
       {"-e", "-h", "4"},
       doc({"T", "", "", "1 Early", "", "", "1) Late"}),
       lines({"<H3><A name=\"4.0.1\">4.0.1 Early</A></H3>", "<H2><A name=\"4.1\">4.1 Late</A></H2>"})},
      {"a single word is a subsection's text, even one ending in a parenthesis",
       {"-e"},
       doc({"T", "", "", "Overview", "", "", "1)"}),
       lines({"<H3><A name=\"1.0.1\">1.0.1 Overview</A></H3>", "<H3><A name=\"1.0.2\">1.0.2 1)</A></H3>"})},
      {"whatever follows two empty lines is a heading; a third empty line is an empty one",
       {"-e"},
       doc({"T", "", "", "- not a list", "", "", "", "a\tb"}),
       lines({"<H3><A name=\"1.0.1\">1.0.1 not a list</A></H3>", "<H3><A name=\"1.0.2\">1.0.2 </A></H3>",
              "<TABLE border=1 cellspacing=0>", "<TR>", " <TD>a</TD>", " <TD>b</TD>", "</TR>", "</TABLE>"})},
      {"-s: numbers as characters of 0-9A-Z",
       {"-e", "-s", "-h", "35"},
       doc({"T", "", "", "1) S", "", "", "1 Sub", "", "", "1 Sub", "", "", "x) S"}),
       lines({"<H2><A name=\"Z1\">35.1 S</A></H2>", "<H3><A name=\"Z11\">35.1.1 Sub</A></H3>",
              "<H3><A name=\"Z12\">35.1.2 Sub</A></H3>", "<H2><A name=\"Z2\">35.2 S</A></H2>"})},
      {"-o: each section's first subheading is left out, and the next one is the first",
       {"-e", "-o"},
       doc({"T",         "", "", "a Before", "", "", "1) One", "", "", "1 Dropped",    "",
            "kept text", "", "", "2 Kept",   "", "", "2) Two", "", "", "1 Dropped too"}),
       lines({"<H3><A name=\"1.0.1\">1.0.1 Before</A></H3>", "<H2><A name=\"1.1\">1.1 One</A></H2>", "<P>",
              "kept text", "</P>", "<H3><A name=\"1.1.1\">1.1.1 Kept</A></H3>",
              "<H2><A name=\"1.2\">1.2 Two</A></H2>"})},
  };
  for (const Case& c : cases) check(c);
}

// Escaping and standout meet in the same words, so the order of the two matters: an entity must
// come out whole, and its letters are not part of the document's text.
TEST(Text, EntitiesAndStandout) {
  // In the -S case "ABc" has a run of two capitals, A and B, and becomes "Ab" in bold with a plain
  // "c" behind it; "aBCd" has its run in the middle. In "AT&T" the ampersand ends the run, and the
  // T after it is a single capital, which stays plain, as the lone "A" does. A hyphen in front, as
  // in "x-RAY", does not stop a run, while the apostrophe before 'NASA does.
  const Case cases[] = {
      {"the three entities, in every kind of text",
       {"-e"},
       doc({"T", "a<b & c>d", "- <li>", "| &&", "<\t>", "", "", "1) A&B"}),
       lines({"<P>", "a&lt;b &amp; c&gt;d", "</P>", "<UL>", " <LI>&lt;li&gt;", "</UL>", "<PRE>", "&amp;&amp;",
              "</PRE>", "<TABLE border=1 cellspacing=0>", "<TR>", " <TD>&lt;</TD>", " <TD>&gt;</TD>", "</TR>",
              "</TABLE>", "<H2><A name=\"1.1\">1.1 A&amp;B</A></H2>"})},
      {"without -S upper case stays", {"-e"}, doc({"T", "NASA"}), lines({"<P>", "NASA", "</P>"})},
      {"-S: runs of two or more capitals, first letter kept; not behind an apostrophe",
       {"-e", "-S"},
       doc({"T", "NASA 'NASA A x-RAY ABc aBCd AT&T", "- OK", "a\tTWO"}),
       lines({"<P>", "<B>Nasa</B> 'NASA A x-<B>Ray</B> <B>Ab</B>c a<B>Bc</B>d <B>At</B>&amp;T", "</P>",
              "<UL>", " <LI><B>Ok</B>", "</UL>", "<TABLE border=1 cellspacing=0>", "<TR>", " <TD>a</TD>",
              " <TD><B>Two</B></TD>", "</TR>", "</TABLE>"})},
      {"-F: standout in a FONT element; without -S it changes nothing",
       {"-e", "-S", "-F", "color=\"red\""},
       doc({"T", "ONE two THREE"}),
       lines({"<P>", "<FONT color=\"red\">One</FONT> two <FONT color=\"red\">Three</FONT>", "</P>"})},
      {"-F alone", {"-e", "-F", "size=2"}, doc({"T", "ONE"}), lines({"<P>", "ONE", "</P>"})},
  };
  for (const Case& c : cases) check(c);
}

// The page frame and the table of contents, whole.
TEST(Page, FrameAndTableOfContents) {
  // The title has characters that need entities, the first section has two blanks in a row, and
  // the last one is in capitals so that the -S case has something to change.
  const std::string d = doc(
      {"Guide <1>", "", "Intro text.", "", "", "1) Start  here", "", "", "1.1 Details", "", "", "2) END"});
  // What -f, -C and -Y put their frame around. The table of contents stands in front of the body
  // although its headings come later in the input, so the body has to wait until the whole
  // document is read. Each link's target must equal the name of an anchor below: "#1.1.1" goes to
  // "1.1.1". Section links are bold, subsection links are not.
  const std::string toc_and_body =
      lines({"", "<!-- BEGIN TOC -->", "<P>", "<A href=\"#1.1\"><B>1.1 Start here</B></A><BR>",
             "<A href=\"#1.1.1\">1.1.1 Details</A><BR>", "<A href=\"#1.2\"><B>1.2 END</B></A><BR>", "</P>",
             "<!-- END TOC -->", "<P>", "Intro text.", "</P>", "<H2><A name=\"1.1\">1.1 Start here</A></H2>",
             "<H3><A name=\"1.1.1\">1.1.1 Details</A></H3>", "<H2><A name=\"1.2\">1.2 END</A></H2>"});
  // Stops before the closing HEAD tag, because -Y puts its STYLE elements there and -C changes the
  // BODY tag that follows. The title is escaped in the TITLE element and in the META attribute
  // alike.
  const std::string head = lines({"<HTML>", "<HEAD>", "<TITLE>Guide &lt;1&gt;</TITLE>",
                                  "<META name=\"description\" content=\"Guide &lt;1&gt;\">"});
  // Letters work from left to right: -e clears the frame and the table of contents, and -f sets
  // the frame, so "-ef" ends with a frame and "-fe" without one. -C takes background, text and
  // link colour, and the last serves for visited links too. With -S the word END is bold inside a
  // section link that is bold already, hence the nested B elements. In the empty document no title
  // line is ever found, yet the TITLE, META and H1 elements are still written, with nothing in
  // them.
  const Case cases[] = {
      {"by default: the table of contents before the body, no frame", {}, d, toc_and_body},
      {"-f: the frame around it",
       {"-f"},
       d,
       head + lines({"</HEAD>", "<BODY>"}) + toc_and_body + lines({"</BODY>", "</HTML>"})},
      {"-C: body colours, and the frame with them",
       {"-C", "white", "black", "navy"},
       d,
       head + lines({"</HEAD>", "<BODY bgcolor=\"white\" text=\"black\" link=\"navy\" vlink=\"navy\">"}) +
           toc_and_body + lines({"</BODY>", "</HTML>"})},
      {"-Y: each style in the head",
       {"-f", "-Y", "H2 {color: red}", "-Y", "P {}"},
       d,
       head + lines({"<STYLE>H2 {color: red}</STYLE>", "<STYLE>P {}</STYLE>", "</HEAD>", "<BODY>"}) +
           toc_and_body + lines({"</BODY>", "</HTML>"})},
      {"-t and -b: the title heading, then the banner with the command line",
       {"-tb", "-S"},
       d,
       lines({"<H1>Guide &lt;1&gt;</H1>",
              "<P><I>This document has been automatically generated from a </I><B>structured document</B><I> "
              "using</I><BR>",
              "<TT>VKSDFMT -tb -S</TT></P>"}) +
           lines({"", "<!-- BEGIN TOC -->", "<P>", "<A href=\"#1.1\"><B>1.1 Start here</B></A><BR>",
                  "<A href=\"#1.1.1\">1.1.1 Details</A><BR>",
                  "<A href=\"#1.2\"><B>1.2 <B>End</B></B></A><BR>", "</P>", "<!-- END TOC -->", "<P>",
                  "Intro text.", "</P>", "<H2><A name=\"1.1\">1.1 Start here</A></H2>",
                  "<H3><A name=\"1.1.1\">1.1.1 Details</A></H3>",
                  "<H2><A name=\"1.2\">1.2 <B>End</B></A></H2>"})},
      {"-s: the links name the short anchors",
       {"-s"},
       d,
       lines({"", "<!-- BEGIN TOC -->", "<P>", "<A href=\"#11\"><B>1.1 Start here</B></A><BR>",
              "<A href=\"#111\">1.1.1 Details</A><BR>", "<A href=\"#12\"><B>1.2 END</B></A><BR>", "</P>",
              "<!-- END TOC -->", "<P>", "Intro text.", "</P>", "<H2><A name=\"11\">1.1 Start here</A></H2>",
              "<H3><A name=\"111\">1.1.1 Details</A></H3>", "<H2><A name=\"12\">1.2 END</A></H2>"})},
      {"-e and -f in this order: the frame without the table of contents",
       {"-ef"},
       d,
       head + lines({"</HEAD>", "<BODY>", "<P>", "Intro text.", "</P>",
                     "<H2><A name=\"1.1\">1.1 Start here</A></H2>",
                     "<H3><A name=\"1.1.1\">1.1.1 Details</A></H3>", "<H2><A name=\"1.2\">1.2 END</A></H2>",
                     "</BODY>", "</HTML>"})},
      {"-f then -e: neither",
       {"-fe"},
       d,
       lines({"<P>", "Intro text.", "</P>", "<H2><A name=\"1.1\">1.1 Start here</A></H2>",
              "<H3><A name=\"1.1.1\">1.1.1 Details</A></H3>", "<H2><A name=\"1.2\">1.2 END</A></H2>"})},
      {"no headings: no table of contents, not even its comments",
       {"-f"},
       doc({"Only a title", "", "text"}),
       lines({"<HTML>", "<HEAD>", "<TITLE>Only a title</TITLE>",
              "<META name=\"description\" content=\"Only a title\">", "</HEAD>", "<BODY>", "<P>", "text",
              "</P>", "</BODY>", "</HTML>"})},
      {"an empty document is an empty page",
       {"-ft"},
       "\n\n",
       lines({"<HTML>", "<HEAD>", "<TITLE></TITLE>", "<META name=\"description\" content=\"\">", "</HEAD>",
              "<BODY>", "<H1></H1>", "</BODY>", "</HTML>"})},
      {"-i: a tab in front of every line",
       {"-i"},
       doc({"T", "", "", "1) S"}),
       lines({"\t", "\t<!-- BEGIN TOC -->", "\t<P>", "\t<A href=\"#1.1\"><B>1.1 S</B></A><BR>", "\t</P>",
              "\t<!-- END TOC -->", "\t<H2><A name=\"1.1\">1.1 S</A></H2>"})},
  };
  for (const Case& c : cases) check(c);
}

// One META element comes from each line of the keyword file, in the file's order.
TEST(Page, KeywordFileLinesBecomeMetaElements) {
  vek::test::TempDir dir;
  // Four lines: a plain one, one with leading blanks, an ampersand and a CR, an empty one, and one
  // without a line end. The blanks and the CR are dropped and the ampersand is escaped. The empty
  // line still gives an element, with empty content.
  vek::test::write_file(dir.file("kw"), "vek, toolchain\n  html & more\r\n\nlast");
  // "kw" is a relative name, so the tool has to run in the directory that holds the file.
  auto r = vksdfmt({"-f", "-k", "kw"}, doc({"T"}), dir.path());
  EXPECT_EQ(
      r.out,
      lines({"<HTML>", "<HEAD>", "<TITLE>T</TITLE>", "<META name=\"description\" content=\"T\">",
             "<META name=\"keywords\" content=\"vek, toolchain\">",
             "<META name=\"keywords\" content=\"html &amp; more\">", "<META name=\"keywords\" content=\"\">",
             "<META name=\"keywords\" content=\"last\">", "</HEAD>", "<BODY>", "</BODY>", "</HTML>"}))
      << vek::test::escaped(r.out);
  EXPECT_EQ(r.status, 0);
}

TEST(Input, LongLinesArriveIn256BytePieces) {
  std::string a;
  // Short words, because a single word of 256 letters would be refused as too long before the line
  // length could show. 51 times 5 bytes are 255, and the "f" after the loop makes 256.
  for (int i = 0; i < 51; ++i) a += "abcd ";
  a += 'f';  // 256 bytes
  // The input has "fghi" as one word. The cut falls behind the 256th byte, the "f", so "ghi"
  // arrives as a line of its own.
  auto r = vksdfmt({"-e"}, "T\n" + a + "ghi\n");
  EXPECT_EQ(r.out, lines({"<P>", a, "ghi", "</P>"}));
  // The rest of a title that long is the first line of the body.
  r = vksdfmt({"-e", "-t"}, a + "  ghi\n");
  // The second piece is "  ghi"; like any line it loses its leading blanks. It follows the title
  // with no empty line between them and still opens a paragraph.
  EXPECT_EQ(r.out, lines({"<H1>" + a + "</H1>", "<P>", "ghi", "</P>"}));
}

}  // namespace

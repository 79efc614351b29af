/*
 * Routes the body text to standard output, a page file or the work file. Without a work file the
 * first page is framed at the start; with one, finish writes that page last, when the index is
 * complete, and copies the work file into it. The page files share page_sink_, so one must end
 * before the next opens.
 */
#include "sdfmt/explode.h"

#include "runtime/core/core.h"
#include "sdfmt/failure.h"

namespace vek::sdfmt {

namespace {

constexpr const char* kFirstPage = "index.html";

}  // namespace

Sink& Pages::open_page(const char* name) {
  page_ = std::make_unique<core::Replacement>(name);
  if (page_->fd() < 0) fail(Message::FileCreation);
  page_sink_.attach(page_->fd(), s_.indent);
  return page_sink_;
}

void Pages::end_page() {
  if (!page_) return;
  // The closing tags and the buffered bytes must be in the file before commit.
  frame_.end(page_sink_);
  page_sink_.flush();
  bool done = page_->commit();
  page_.reset();
  if (!done) fail(Message::FileCreation);
}

void Pages::start(std::string_view title) {
  title_length_ = title.copy(title_, kLineBytes);
  if (work_) {
    work_sink_.attach(work_->fd(), s_.indent);
    body_ = &work_sink_;
    return;
  }
  body_ = s_.explode ? &open_page(kFirstPage) : &out_;
  frame_.start(*body_, title, true);
}

void Pages::begin(const Number& n) {
  end_page();
  body_ = &open_page(page_name(n).c_str());
  frame_.start(*body_, std::string_view(title_, title_length_), false);
}

void Pages::copy_work_file(Sink& to) {
  struct Handle {
    int fd;
    ~Handle() {
      if (fd >= 0) core::close(fd);
    }
  } work{work_->reopen()};
  if (work.fd < 0) fail(Message::ReopenWorkfile);
  char buffer[1024];
  long n;
  while ((n = core::read(work.fd, buffer, sizeof buffer)) > 0) to.copy(buffer, static_cast<size_t>(n));
  if (n < 0) fail(Message::ReopenWorkfile);
}

void Pages::finish(const Index* index, Htmlizer& html) {
  if (!body_) start({});
  if (work_) {
    end_page();
    Sink& first = s_.explode ? open_page(kFirstPage) : out_;
    // A head or a table of contents that fails halfway must not reach
    // standard output.
    first.hold();
    frame_.start(first, std::string_view(title_, title_length_), true);
    if (index) index->write(first, html, s_);
    // Released before the copy, so that the body is not gathered in memory.
    first.release();
    // copy_work_file reads through a second handle and would miss bytes still buffered here.
    work_sink_.flush();
    copy_work_file(first);
  }
  if (s_.explode)
    end_page();
  else
    frame_.end(out_);
}

void Pages::abandon() { page_.reset(); }

}  // namespace vek::sdfmt

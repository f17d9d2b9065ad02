// Whole-file reads and appends, standard input and standard output.
// Tests: tests/platform/PlatformTest.cpp, tests/app/QueryMainTest.cpp
#include "platform/File.hpp"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <streambuf>
#include <vector>

#include <malloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FatalError.hpp"
#include "platform/Text.hpp"

namespace vorn::platform {
namespace {

// The system's own words for an error code ("No such file or directory").
std::string reason(int err) { return err != 0 ? std::strerror(err) : "unknown error"; }

FatalError cannotRead(const std::string& path, int err) {
  return FatalError("cannot read '" + path + "': " + reason(err));
}

FatalError cannotAppend(const std::string& path, int err) {
  return FatalError("cannot append to '" + path + "': " + reason(err));
}

// Opens a file by name. A name holding a NUL names no file: the system
// would read it only up to the NUL, so another file would be opened.
std::FILE* openNamed(const std::string& path, const char* mode) {
  errno = 0;
  if (path.find('\0') != std::string::npos) {
    errno = ENOENT;
    return nullptr;
  }
  return std::fopen(path.c_str(), mode);
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Writes all of [data, data + size) to a descriptor; the error code of the
// first failed write, or 0.
int writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

}  // namespace

void preferLargePages(const void* data, std::size_t size) {
#ifdef MADV_HUGEPAGE
  // The whole large pages the range touches: the hint is harmless for the
  // memory around it, and a buffer's unaligned ends would otherwise take
  // small pages (a large allocation starts just past its header).
  constexpr std::uintptr_t large = std::uintptr_t{1} << 21;
  if (size < large) return;
  const auto from = reinterpret_cast<std::uintptr_t>(data) & ~(large - 1);
  const auto to = (reinterpret_cast<std::uintptr_t>(data) + size + large - 1) & ~(large - 1);
  (void)::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
  (void)data;
  (void)size;
#endif
}

#if defined(__SANITIZE_ADDRESS__)
#define VORN_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORN_OWN_ALLOCATOR 1
#endif
#endif

void reserveLargeHeap(std::size_t room) {
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE) && !defined(VORN_OWN_ALLOCATOR)
  constexpr std::uintptr_t large = std::uintptr_t{1} << 21;
  if (room < 2 * large || room > static_cast<std::size_t>(std::numeric_limits<int>::max())) return;
  // The heap grows by the top pad the next time it runs out, which the
  // blocks below make happen; the pad goes back to its default after, so
  // that no later growth asks for this much. Trimming stays off: a trimmed
  // and regrown top would come back with small pages.
  (void)::mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
  (void)::mallopt(M_TOP_PAD, static_cast<int>(room));
  char* const before = static_cast<char*>(::sbrk(0));
  constexpr std::size_t block = 64 << 10;  // under the size malloc maps on its own
  void* held[64];
  std::size_t n = 0;
  while (n < std::size(held) && static_cast<char*>(::sbrk(0)) == before) held[n++] = std::malloc(block);
  while (n > 0) std::free(held[--n]);
  (void)::mallopt(M_TOP_PAD, 128 << 10);
  char* const after = static_cast<char*>(::sbrk(0));
  // The first megabytes keep small pages: a small run's memory would
  // otherwise round up to whole large pages.
  constexpr std::uintptr_t smallHead = std::uintptr_t{4} << 20;
  const auto from = (reinterpret_cast<std::uintptr_t>(before) + smallHead + large - 1) & ~(large - 1);
  const auto to = reinterpret_cast<std::uintptr_t>(after) & ~(large - 1);
  if (to > from) (void)::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
  (void)room;
#endif
}

void releasePages(const void* data, std::size_t size) {
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto from = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
  const auto to = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(page - 1);
  if (to > from) (void)::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
}

std::string readTextFile(const std::string& path) {
  File f{openNamed(path, "rb")};
  if (!f) throw cannotRead(path, errno);
  // One allocation for a regular file (its size and one byte, so that the
  // read that meets the end needs no more room); a stream of unknown size
  // (a pipe) grows in steps.
  std::string raw;
  struct stat st {};
  if (::fstat(::fileno(f.get()), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
  {
    reserveLarge(raw, static_cast<size_t>(st.st_size) + 1);
    raw.resize(static_cast<size_t>(st.st_size) + 1);
  }
  size_t filled = 0;
  for (;;) {
    if (filled == raw.size()) raw.resize(raw.size() + (1 << 16));
    const size_t n = std::fread(raw.data() + filled, 1, raw.size() - filled, f.get());
    filled += n;
    if (n == 0) {
      if (std::ferror(f.get())) throw cannotRead(path, errno);
      break;
    }
  }
  raw.resize(filled);
  // CR LF -> LF, in place; most files hold no CR at all.
  if (size_t r = raw.find('\r'); r != std::string::npos) {
    size_t w = r;
    for (; r < raw.size(); ++r) {
      if (raw[r] == '\r' && r + 1 < raw.size() && raw[r + 1] == '\n') continue;
      raw[w++] = raw[r];
    }
    raw.resize(w);
  }
  return text::sanitizeUtf8(std::move(raw));
}

void appendTextFile(const std::string& path, std::string_view text) {
  std::FILE* f = openNamed(path, "ab");
  if (!f) throw cannotAppend(path, errno);
  // A full device often shows only when the buffer is written out at the
  // close, so the close is checked as well.
  int err = 0;
  if (std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fflush(f) != 0) err = errno;
  if (std::fclose(f) != 0 && err == 0) err = errno;
  if (err != 0) throw cannotAppend(path, err);
}

std::string readStandardInput() {
  std::string in;
  std::vector<char> chunk(1 << 16);
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, chunk.data(), chunk.size());
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      throw FatalError("cannot read standard input: " + reason(errno));
    }
    in.append(chunk.data(), static_cast<std::size_t>(n));
  }
  return in;
}

class StandardOutput::Buffer : public std::streambuf {
 public:
  Buffer() : space_(1 << 16) { setp(space_.data(), space_.data() + space_.size()); }

  // Writes out the buffered bytes; after a failure they are dropped.
  void drain() {
    const std::size_t size = static_cast<std::size_t>(pptr() - pbase());
    if (size > 0 && error_ == 0) error_ = writeAll(STDOUT_FILENO, pbase(), size);
    setp(space_.data(), space_.data() + space_.size());
  }
  int error() const { return error_; }

 protected:
  int_type overflow(int_type ch) override {
    drain();
    if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
    *pptr() = traits_type::to_char_type(ch);
    pbump(1);
    return ch;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    const auto size = static_cast<std::size_t>(n);
    if (size <= static_cast<std::size_t>(epptr() - pptr())) {
      std::memcpy(pptr(), s, size);
      pbump(static_cast<int>(n));
      return n;
    }
    // A long text (a whole result) goes out in one write, not through the buffer.
    drain();
    if (error_ == 0) error_ = writeAll(STDOUT_FILENO, s, size);
    return n;
  }
  int sync() override {
    drain();
    return 0;
  }

 private:
  std::vector<char> space_;
  int error_ = 0;  // the error code of the first failed write, or 0
};

StandardOutput::StandardOutput() : buffer_(std::make_unique<Buffer>()), stream_(buffer_.get()) {}

StandardOutput::~StandardOutput() { buffer_->drain(); }

std::ostream& StandardOutput::stream() { return stream_; }

void StandardOutput::finish() {
  stream_.flush();
  buffer_->drain();
  if (buffer_->error() != 0) throw FatalError("write error: " + reason(buffer_->error()));
}

}  // namespace vorn::platform

// Whole-file reads and appends. Tests: tests/platform/PlatformTest.cpp
#include "platform/File.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <sys/stat.h>

#include "platform/FatalError.hpp"
#include "platform/Text.hpp"

namespace vorn::platform {
namespace {

std::string describeErrno(int err) {
  switch (err) {
    case ENOENT: return "does not exist (No such file or directory)";
    case EACCES: return "permission denied (Permission denied)";
    case EISDIR: return "inappropriate type (is a directory)";
    default: return std::string("failed (") + std::strerror(err) + ")";
  }
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

std::string readTextFile(const std::string& path) {
  errno = 0;
  File f{std::fopen(path.c_str(), "rb")};
  if (!f) throw FatalError(path + ": openFile: " + describeErrno(errno));
  // One allocation for a regular file (its size and one byte, so that the
  // read that meets the end needs no more room); a stream of unknown size
  // (a pipe) grows in steps.
  std::string raw;
  struct stat st {};
  if (::fstat(::fileno(f.get()), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
    raw.resize(static_cast<size_t>(st.st_size) + 1);
  size_t filled = 0;
  for (;;) {
    if (filled == raw.size()) raw.resize(raw.size() + (1 << 16));
    const size_t n = std::fread(raw.data() + filled, 1, raw.size() - filled, f.get());
    filled += n;
    if (n == 0) {
      if (std::ferror(f.get())) throw FatalError(path + ": hGetContents: " + describeErrno(errno));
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
  errno = 0;
  File f{std::fopen(path.c_str(), "ab")};
  if (!f) throw FatalError(path + ": openFile: " + describeErrno(errno));
  if (std::fwrite(text.data(), 1, text.size(), f.get()) != text.size())
    throw FatalError(path + ": hPutStr: " + describeErrno(errno));
}

}  // namespace vorn::platform

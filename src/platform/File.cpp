// Whole-file reads and appends. Tests: tests/platform/PlatformTest.cpp
#include "platform/File.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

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
  std::string raw;
  char buf[1 << 16];
  for (;;) {
    const size_t n = std::fread(buf, 1, sizeof buf, f.get());
    raw.append(buf, n);
    if (n < sizeof buf) {
      if (std::ferror(f.get())) throw FatalError(path + ": hGetContents: " + describeErrno(errno));
      break;
    }
  }
  // CR LF -> LF, in place.
  size_t w = 0;
  for (size_t r = 0; r < raw.size(); ++r) {
    if (raw[r] == '\r' && r + 1 < raw.size() && raw[r + 1] == '\n') continue;
    raw[w++] = raw[r];
  }
  raw.resize(w);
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

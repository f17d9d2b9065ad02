// Tests of the platform layer: UTF-8 helpers, files, fatal-error reports.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/FatalError.hpp"
#include "platform/File.hpp"
#include "platform/Lazy.hpp"
#include "platform/ProcessEntry.hpp"
#include "platform/Text.hpp"

namespace vorn {
namespace {

TEST(Text, DecodesValidAndLoneBytes) {
  // "é" as UTF-8, then a lone Latin-1 byte 0xE9, then an overlong encoding.
  const std::string s = "a\xC3\xA9\xE9" "b\xC0\xAF";
  // decode maps each lone or malformed byte to the code point of the same value, so the overlong
  // pair becomes two characters, 0xC0 and 0xAF, while the well-formed pair becomes one; eight
  // bytes thus give six characters.
  EXPECT_EQ(text::decode(s), (std::u32string{U'a', 0xE9, 0xE9, U'b', 0xC0, 0xAF}));
  // length counts decoded characters, not bytes, so it agrees with the size of decode's result.
  EXPECT_EQ(text::length(s), 6u);
}

TEST(Text, SanitizeReencodesLoneBytesOnly) {
  EXPECT_EQ(text::sanitizeUtf8("plain \xC3\xA9"), "plain \xC3\xA9");
  // Only the lone byte changes: it is rewritten as the UTF-8 form of the code point decode gives
  // it, and valid sequences pass through untouched.
  EXPECT_EQ(text::sanitizeUtf8("x\xE9y"), "x\xC3\xA9y");
  // A code point above the 16-bit range is written as four bytes.
  EXPECT_EQ(text::encode(U"\U0001F600"), "\xF0\x9F\x98\x80");
}

TEST(Text, ClassificationComesFromUnicodeTables) {
  EXPECT_TRUE(text::isLetter(U'é'));
  EXPECT_TRUE(text::isUpper(U'É'));
  EXPECT_EQ(text::toLower(U'É'), U'é');
  EXPECT_TRUE(text::isDecimalDigit(U'٣'));  // Arabic-Indic three
  EXPECT_FALSE(text::isAsciiDigit(U'٣'));
  // 0xA0 lies outside ASCII yet counts as space.
  EXPECT_TRUE(text::isSpace(0xA0));
  EXPECT_FALSE(text::isSpace(U'x'));
}

TEST(File, ReadTurnsCrLfIntoLfAndAppendCreates) {
  const std::string path = ::testing::TempDir() + "vorn_platform_file.txt";
  // Removing the file first makes the first append create it.
  std::remove(path.c_str());
  platform::appendTextFile(path, "one\r\ntwo\r");
  // The CR that ends the first append and the LF that opens the second form one CRLF in the file,
  // which read still turns into a single newline; the lone 0xE9 comes back re-encoded.
  platform::appendTextFile(path, "\nthree\xE9");
  EXPECT_EQ(platform::readTextFile(path), "one\ntwo\nthree\xC3\xA9");
  // Long ASCII runs around lone bytes, and a file larger than one read step.
  std::string big(200000, 'a');
  big[100003] = '\xFF';
  std::remove(path.c_str());
  platform::appendTextFile(path, big + "\r\n");
  // The expected text is the run before the lone byte, that byte's two-byte form, then the rest of
  // the run, with the final CRLF reduced to LF.
  std::string expected(big, 0, 100003);
  expected += "\xC3\xBF";
  expected += big.substr(100004) + "\n";
  EXPECT_EQ(platform::readTextFile(path), expected);
  std::remove(path.c_str());
}

// Gives the report of the FatalError that f raises, or "no failure" when it raises none; any other
// exception passes through.
std::string failureOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const FatalError& e) {
    return e.report();
  }
  return "no failure";
}

TEST(File, FailuresAreReportedInPlainWords) {
  const std::string dir = ::testing::TempDir();
  struct Case {
    std::function<void()> act;
    std::string report;
  };
  // Each report names the action and the quoted path, then the system's error text; the empty name
  // reads as a missing file.
  const Case cases[] = {
      {[] { platform::readTextFile("/nonexistent/dir/file.xml"); },
       "cannot read '/nonexistent/dir/file.xml': No such file or directory"},
      {[&] { platform::readTextFile(dir); }, "cannot read '" + dir + "': Is a directory"},
      {[] { platform::readTextFile(""); }, "cannot read '': No such file or directory"},
      {[&] { platform::appendTextFile(dir, "x"); }, "cannot append to '" + dir + "': Is a directory"},
      {[] { platform::appendTextFile("/nonexistent/dir/r.xml", "x"); },
       "cannot append to '/nonexistent/dir/r.xml': No such file or directory"},
  };
  for (const Case& c : cases) EXPECT_EQ(failureOf(c.act), c.report);
}

// A name is the whole text: one holding a NUL names no file, even where the
// part before the NUL is a file that can be read.
TEST(File, ANameWithANulNamesNoFile) {
  const std::string existing = ::testing::TempDir() + "nul-prefix.xml";
  std::filesystem::remove(existing);
  platform::appendTextFile(existing, "<a/>");
  // The name continues past the embedded NUL, so the whole name, not the readable prefix, is what
  // the reports quote.
  const std::string name = existing + std::string(1, '\0') + " is not this file";
  EXPECT_EQ(failureOf([&] { platform::readTextFile(name); }),
            "cannot read '" + name + "': No such file or directory");
  EXPECT_EQ(failureOf([&] { platform::appendTextFile(name, "<b/>"); }),
            "cannot append to '" + name + "': No such file or directory");
  // The refused append left the real file untouched.
  EXPECT_EQ(platform::readTextFile(existing), "<a/>");
  std::filesystem::remove(existing);
}

TEST(File, AppendToAFullDeviceFails) {
  // The text fits the stream's buffer: the failure shows only when it is
  // written out, and must not be lost there.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  EXPECT_EQ(failureOf([] { platform::appendTextFile("/dev/full", "<Results/>\n"); }),
            "cannot append to '/dev/full': No space left on device");
}

TEST(ProcessEntry, ReportsFatalErrorWithBaseName) {
  std::ostringstream err;
  // runProcess catches the FatalError, writes its report to err after the base name of the program
  // path, and returns 1; the unhandled report puts ": Non-exhaustive patterns in " where the text
  // had the bar.
  const int rc = platform::runProcess("/usr/bin/vorn-query", [] () -> int {
    throw FatalError::unhandled("./MyParser:(334,0)-(447,30)|function className");
  }, err);
  EXPECT_EQ(rc, 1);
  EXPECT_EQ(err.str(), "vorn-query: ./MyParser:(334,0)-(447,30): Non-exhaustive patterns in function className\n");
  // A body that returns normally gives its own result as the exit code.
  EXPECT_EQ(platform::runProcess("x", [] { return 0; }, err), 0);
}

TEST(ProcessEntry, ReportsExhaustedMemory) {
  std::ostringstream err;
  // bad_alloc is reported as out of memory with exit code 1; the "./" goes with the rest of the
  // directory part.
  EXPECT_EQ(platform::runProcess("./vorn-query", []() -> int { throw std::bad_alloc(); }, err), 1);
  EXPECT_EQ(err.str(), "vorn-query: out of memory\n");
}

TEST(Lazy, ComputesOnceAndKeepsItsFailure) {
  int calls = 0;
  // get runs the function only on its first call, and computed tells whether that has happened.
  Lazy<int> ok([&] { return ++calls; });
  EXPECT_FALSE(ok.computed());
  EXPECT_EQ(ok.get(), 1);
  EXPECT_EQ(ok.get(), 1);
  // A failing computation is not retried: the second get raises again without calling the
  // function, so calls ends at two, one for ok and one for bad.
  Lazy<int> bad([&]() -> int { ++calls; throw FatalError("boom"); });
  EXPECT_THROW(bad.get(), FatalError);
  EXPECT_THROW(bad.get(), FatalError);
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace vorn

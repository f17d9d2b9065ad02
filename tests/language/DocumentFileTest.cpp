// Document files that begin with a byte order mark: a UTF-8 mark is
// skipped; a UTF-16 or UTF-32 one ends the run with a message (the run went
// on as if the file were UTF-8: a failure "Non-exhaustive patterns in
// case", or an empty result with status 0).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "language/Filter.hpp"
#include "platform/FatalError.hpp"

namespace vorn::language {
namespace {

namespace fs = std::filesystem;

class DocumentFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("vorn_document_file_" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string write(const std::string& name, const std::string& bytes) {
    const fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
  static std::string run(const std::string& path) {
    std::optional<std::string> r = filterXML2("\nfilterAllExact person(name(X)) in file '" + path + "' (P)");
    return r ? *r : "(nothing)";
  }

 private:
  fs::path dir_;
};

const std::string kDoc = "<?xml version=\"1.0\"?>\n<site><people><person><name>Anna</name></person></people></site>\n";

// UTF-16 and UTF-32 forms of an ASCII text, after their mark.
std::string wide(const std::string& mark, const std::string& text, int width, bool bigEndian) {
  std::string out = mark;
  for (char c : text) {
    std::string unit(static_cast<std::size_t>(width), '\0');
    unit[bigEndian ? unit.size() - 1 : 0] = c;
    out += unit;
  }
  return out;
}

TEST_F(DocumentFile, Utf8MarkIsSkipped) {
  const std::string plain = run(write("plain.xml", kDoc));
  EXPECT_EQ(plain, "<Results>\n   <person>\n      <name>Anna</name>\n   </person>\n</Results>\n");
  EXPECT_EQ(run(write("marked.xml", "\xEF\xBB\xBF" + kDoc)), plain);
  EXPECT_EQ(readDocumentFile(write("only.xml", "\xEF\xBB\xBF")), "");
  // Only at the start: elsewhere it is the text's own character.
  EXPECT_EQ(readDocumentFile(write("inside.xml", "a\xEF\xBB\xBF")), "a\xEF\xBB\xBF");
}

TEST_F(DocumentFile, WideMarksEndTheRun) {
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"le16.xml", wide("\xFF\xFE", kDoc, 2, false)},
      {"be16.xml", wide("\xFE\xFF", kDoc, 2, true)},
      {"le32.xml", wide(std::string("\xFF\xFE\0\0", 4), kDoc, 4, false)},
      {"be32.xml", wide(std::string("\0\0\xFE\xFF", 4), kDoc, 4, true)},
      {"bare.xml", "\xFF\xFE"},
  };
  for (const auto& c : cases) {
    const std::string path = write(c.name, c.bytes);
    try {
      run(path);
      ADD_FAILURE() << c.name << ": no failure";
    } catch (const FatalError& e) {
      EXPECT_EQ(e.report(), path + ": UTF-16 documents are not supported") << c.name;
    }
  }
  // A file that merely starts with one of those bytes is read as before.
  EXPECT_EQ(readDocumentFile(write("ff.xml", "\xFF<a/>")), "\xC3\xBF<a/>");
}

}  // namespace
}  // namespace vorn::language

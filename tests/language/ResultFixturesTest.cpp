// The results of every query class stay exactly those of the reference
// build: each query of tests/data/results/queries.txt is run through the
// runner (the window's entry and the console's) and its result text compared (length and FNV-1a hash) with
// expected.txt, which make_expected.sh wrote from the reference build. The
// queries run over a generated wide document (always) and over the XMark
// documents (skipped when the shared data is absent).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "language/Filter.hpp"
#include "platform/FatalError.hpp"
#include "support/WideDocument.hpp"

namespace vorn::language {
namespace {

namespace fs = std::filesystem;

std::vector<std::vector<std::string>> readTable(const fs::path& p) {
  std::ifstream in(p);
  std::vector<std::vector<std::string>> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> cells;
    std::stringstream ss(line);
    std::string cell;
    while (std::getline(ss, cell, '\t')) cells.push_back(cell);
    rows.push_back(std::move(cells));
  }
  return rows;
}

std::string fnv1a64(const std::string& s) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (unsigned char c : s) h = (h ^ c) * 0x100000001b3ULL;
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

struct Case {
  std::string name, document, query;
};

class ResultFixtures : public ::testing::TestWithParam<std::string> {
 protected:
  static void SetUpTestSuite() {
    wide_ = fs::temp_directory_path() / ("vorn_wide_" + std::to_string(getpid()) + ".xml");
    std::ofstream(wide_, std::ios::binary) << testsupport::wideDocument(3000);
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    fs::remove(wide_, ec);
  }
  static fs::path wide_;
};
fs::path ResultFixtures::wide_;

TEST_P(ResultFixtures, SameResultTextAsTheReferenceBuild) {
  const fs::path dir = fs::path(VORN_TEST_DATA) / "results";
  std::map<std::string, std::vector<std::string>> expected;
  for (auto& row : readTable(dir / "expected.txt")) expected[row.at(0) + "@" + row.at(1)] = row;
  int ran = 0;
  for (const auto& row : readTable(dir / "queries.txt")) {
    ASSERT_EQ(row.size(), 3u);
    const Case c{row[0], row[1], row[2]};
    if (c.document != GetParam()) continue;
    fs::path doc = c.document == "wide" ? wide_ : fs::path(VORN_SHARED_DATA) / "xmark" / c.document;
    if (!fs::exists(doc)) GTEST_SKIP() << "no " << doc;
    std::string text = c.query;
    text.replace(text.find("@DOC@"), 5, doc.string());
    const auto& want = expected.at(c.name + "@" + c.document);
    SCOPED_TRACE(c.name + " over " + c.document);
    std::string got;
    try {
      const std::optional<std::string> r = filterXML2("\n" + text);
      ASSERT_TRUE(r.has_value());
      got = *r + "\n";
    } catch (const FatalError& e) {
      ASSERT_EQ(want.at(2), "error");
      continue;
    }
    EXPECT_EQ(std::to_string(got.size()), want.at(2));
    EXPECT_EQ(fnv1a64(got), want.at(3));
    // The console writes large results in pieces, without building them:
    // the same text.
    std::ostringstream console;
    ASSERT_TRUE(filterXML("\n" + text, console));
    std::string written = console.str();
    written.erase(written.rfind("Ricerca embedding, tempo impiegato:\n"));
    EXPECT_EQ(std::to_string(written.size()), want.at(2));
    EXPECT_EQ(fnv1a64(written), want.at(3));
    ++ran;
  }
  EXPECT_GT(ran, 0);
}

INSTANTIATE_TEST_SUITE_P(Documents, ResultFixtures,
                         ::testing::Values("wide", "auction_f0.001.xml", "auction_f0.01.xml", "asta_f0.01.xml"),
                         [](const auto& info) {
                           std::string n = info.param;
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

}  // namespace
}  // namespace vorn::language

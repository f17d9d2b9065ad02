// Runs the vorn-query program as a process: output, error report, status.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

std::string shellQuoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs vorn-query in `dir`; the query text goes through standard input
// ("-") unless `args` are given instead.
Outcome runQuery(const std::string& dir, const std::string& query, const std::string& args = "-") {
  const fs::path tmp = fs::temp_directory_path() / ("vorn_query_test_" + std::to_string(getpid()));
  fs::create_directories(tmp);
  std::ofstream(tmp / "query.txt", std::ios::binary) << query;
  const std::string cmd = "cd " + shellQuoted(dir) + " && " + shellQuoted(VORN_QUERY_EXE) + " " + args + " < " +
                          shellQuoted((tmp / "query.txt").string()) + " > " + shellQuoted((tmp / "out").string()) +
                          " 2> " + shellQuoted((tmp / "err").string());
  const int raw = std::system(cmd.c_str());
  Outcome o;
  o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  o.out = slurp(tmp / "out");
  o.err = slurp(tmp / "err");
  fs::remove_all(tmp);
  return o;
}

const std::string kTimeHead = "Ricerca embedding, tempo impiegato:\nTimeDiff {tdYear = 0, tdMonth = 0, tdDay = 0, ";

TEST(QueryMain, WritesTheResultAndTheElapsedTime) {
  const Outcome o = runQuery(VORN_TEST_DATA, "\nfilterAllExact person(age(X)) in file 'language/people.xml' "
                                             "where &X > 40& (P)");
  EXPECT_EQ(o.status, 0) << o.err;
  const std::string result = "<Results>\n   <person>\n      <age>51</age>\n   </person>\n</Results>\n\n";
  EXPECT_EQ(o.out.substr(0, result.size() + kTimeHead.size()), result + kTimeHead);
  EXPECT_EQ(o.err, "");
}

TEST(QueryMain, TakesTheQueryAsAnArgument) {
  const Outcome o = runQuery(VORN_TEST_DATA, "", shellQuoted("count (filterAllExact person() in file "
                                                             "'language/people.xml')"));
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out.substr(0, 33), "<Results Embedding Num=\"2\"/>\n\nRic");
}

TEST(QueryMain, ParseErrorIsReportedOnStandardOutput) {
  const Outcome o = runQuery(VORN_TEST_DATA, "\nfilterOneBest country() in file 'x.xml' (P)");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out, "Attention Parse error at line 2\n\n");
  EXPECT_EQ(o.err, "");
}

TEST(QueryMain, MissingFileEndsTheRunWithStatus1) {
  const Outcome o = runQuery(VORN_TEST_DATA, "filterOneBest person() in file 'language/missing.xml'");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, "vorn-query: language/missing.xml: openFile: does not exist (No such file or directory)\n");
}

TEST(QueryMain, Utf16DocumentEndsTheRunWithStatus1) {
  const fs::path dir = fs::temp_directory_path() / ("vorn_query_utf16_" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "u16.xml", std::ios::binary) << std::string("\xFF\xFE<\0s\0/\0>\0", 10);
  const Outcome o = runQuery(dir.string(), "filterOneBest person() in file 'u16.xml'");
  fs::remove_all(dir);
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, "vorn-query: u16.xml: UTF-16 documents are not supported\n");
}

TEST(QueryMain, WrongArgumentsShowUsage) {
  const Outcome o = runQuery(VORN_TEST_DATA, "", "");
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.out, "");
  EXPECT_NE(o.err.find("usage: vorn-query"), std::string::npos);
}

// Approximate queries over a real auction document.
TEST(QueryMain, XMarkAuctionItems) {
  const std::string dir = std::string(VORN_SHARED_DATA) + "/xmark";
  const fs::path doc = fs::path(dir) / "auction_f0.001.xml";
  if (!fs::exists(doc)) GTEST_SKIP() << "no XMark document at " << doc;
  const std::string text = slurp(doc);
  int items = 0;
  for (std::size_t at = text.find("<item id"); at != std::string::npos; at = text.find("<item id", at + 1)) ++items;
  ASSERT_GT(items, 0);

  const Outcome count = runQuery(dir, "count (filterAllExact item(name()) in file 'auction_f0.001.xml')");
  EXPECT_EQ(count.status, 0) << count.err;
  EXPECT_EQ(count.out.substr(0, count.out.find('\n')),
            "<Results Embedding Num=\"" + std::to_string(items) + "\"/>");

  // Every item has a name: as many exact answers of rank 0, each an item
  // over its name with the text.
  const Outcome best = runQuery(dir, "filterAllBest item(name(X)) in file 'auction_f0.001.xml'");
  EXPECT_EQ(best.status, 0) << best.err;
  int rankZero = 0, names = 0;
  std::istringstream lines(best.out);
  for (std::string line; std::getline(lines, line);) {
    if (line == "   <Query Rank rank=\"0\"/>") ++rankZero;
    if (line.rfind("      <name>", 0) == 0 && line.size() > 19 && line.substr(line.size() - 7) == "</name>") ++names;
  }
  EXPECT_EQ(rankZero, items);
  EXPECT_EQ(names, items);
  EXPECT_EQ(best.out.substr(0, 10), "<Results>\n");
}

}  // namespace

// Hostile sizes through the query runner in-process: very deep and very wide
// documents, a huge attribute value, a deeply nested pattern and a match
// condition whose pattern is exponential for a backtracking engine. Each must
// give a result, a parse failure or a FatalError: never a crash, a stack
// overflow or a hang.
#include <gtest/gtest.h>

#include "support/TreeDepth.hpp"

#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "language/Filter.hpp"
#include "language/FilterParser.hpp"
#include "platform/FatalError.hpp"
#include "xml/XML.hpp"

namespace vorn::language {
namespace {

namespace fs = std::filesystem;

class StressRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("vorn_stress_" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Writes the document and gives the query source naming it.
  std::string file(const std::string& name, const std::string& text) {
    const fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << text;
    return "file '" + p.string() + "'";
  }

  static std::string run(const std::string& query) {
    std::optional<std::string> r = filterXML2(query);
    return r ? *r : "(nothing)";
  }

  // Runs a query the way filterXML2 does, giving the result tree unprinted.
  static xml::Tree resultTree(const std::string& query) {
    ParseResult r = filterParser(query);
    const auto* ok = std::get_if<ParseOk>(&r);
    if (!ok) throw FatalError("query did not parse");
    return extractElem(ok->value.children(), 1);
  }

 private:
  fs::path dir_;
};

std::string deepDocument(int depth) {
  std::string d;
  d.reserve(static_cast<std::size_t>(depth) * 13 + 32);
  for (int i = 0; i < depth; ++i) d += "<item>";
  d += "<name>Anna</name>";
  for (int i = 0; i < depth; ++i) d += "</item>";
  return d;
}

using testsupport::treeDepth;

std::size_t count(const std::string& text, const std::string& piece) {
  std::size_t n = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++n;
  return n;
}

TEST_F(StressRun, DocumentNestedHundredThousandDeep) {
  const std::string src = file("deep.xml", deepDocument(100000));
  EXPECT_EQ(run("filterAllExact name(X) in " + src + " where &X match Ann.*& (P)"),
            "<Results>\n   <name>Anna</name>\n</Results>\n");
  // The negative answer is the whole document. Printed, its indentation
  // grows with depth (3 blanks a level: some 30 GB here), so the tree is
  // checked at full depth and the printing at a depth that fits in memory.
  const xml::Tree whole = resultTree("filterAllExact phone() in " + src + " (N)");
  EXPECT_GE(treeDepth(whole), 100001u);
  const std::string printed = run("filterAllExact phone() in " + file("deep2k.xml", deepDocument(2000)) + " (N)");
  EXPECT_EQ(count(printed, "<item>"), 2000u);
  EXPECT_EQ(count(printed, "</item>"), 2000u);
  EXPECT_EQ(count(printed, "Anna"), 1u);
  // Answers taken away one after another over the whole depth: nothing is
  // left (as the reference build gives at 2,000 levels).
  EXPECT_EQ(treeDepth(resultTree("filterAllExact item(name()) in " + src + " (N)")), 2u);
  // With a variable and a condition the document stays whole (as the
  // reference build gives at 2,000 levels).
  EXPECT_EQ(treeDepth(resultTree("filterAllExact item(name(X)) in " + src + " where &X match Ann.*& (N)")),
            100003u);
}

// Every level an answer whose variable holds all that lies below it: the
// bound content is shared between the answers, not copied for each.
TEST_F(StressRun, NestedAnswersTwentyThousandDeep) {
  const std::string src = file("deep.xml", deepDocument(20000));
  EXPECT_EQ(run("count (filterAllExact item(X) in " + src + " (P))"), "<Results Embedding Num=\"20000\"/>\n");
  // Each bound text is "Anna " (the text of the subtree below).
  EXPECT_EQ(run("count (filterAllExact item(X) in " + src + " where &X match Ann.*& (P))"),
            "<Results Embedding Num=\"20000\"/>\n");
  EXPECT_EQ(run("count (filterAllExact item(X) in " + src + " where &X match Ann& (P))"), "<Empty Result/>\n");
}

TEST_F(StressRun, DocumentWithAMillionSiblings) {
  std::string d = "<site>";
  for (int i = 0; i < 1000000; ++i) d += "<item/>";
  d += "<person><name>Anna</name></person></site>";
  const std::string src = file("wide.xml", d);
  EXPECT_EQ(run("filterAllExact person(name()) in " + src + " (P)"),
            "<Results>\n   <person>\n      <name/>\n   </person>\n</Results>\n");
  const std::string whole = run("filterAllExact phone() in " + src + " (N)");
  EXPECT_EQ(count(whole, "<item/>"), 1000000u);
  EXPECT_NE(whole.find("<name>Anna</name>"), std::string::npos);
  // A million answers taken away, one after another.
  EXPECT_EQ(run("filterAllExact item() in " + src + " (N)"),
            "<Results>\n   <site>\n      <person>\n         <name>Anna</name>\n      </person>\n   </site>\n"
            "</Results>\n");
  const std::string noAnna = run("filterAllExact person(name(X)) in " + src + " where &X match Ann.*& (N)");
  EXPECT_EQ(count(noAnna, "<item/>"), 1000000u);
  EXPECT_EQ(noAnna.find("Anna"), std::string::npos);
}

TEST_F(StressRun, TenMegabyteAttributeValue) {
  const std::string value(10 * 1024 * 1024, 'v');
  const std::string src =
      file("attr.xml", "<site><person id=\"" + value + "\"><name>Anna</name></person></site>");
  EXPECT_EQ(run("filterAllExact person(name()) in " + src + " (P)"),
            "<Results>\n   <person>\n      <name/>\n   </person>\n</Results>\n");
  const std::string whole = run("filterAllExact phone() in " + src + " (N)");
  EXPECT_NE(whole.find("<person id=\"" + value + "\">"), std::string::npos);
}

TEST_F(StressRun, PatternNestedTenThousandDeep) {
  const std::string src = file("small.xml", deepDocument(3));
  std::string pattern;
  for (int i = 0; i < 10000; ++i) pattern += "item(";
  pattern += "name()";
  pattern += std::string(10000, ')');
  // Answering or refusing are both sound; the run must simply come back.
  try {
    const std::string r = run("filterAllBest " + pattern + " in " + src + " (P)");
    EXPECT_FALSE(r.empty());
  } catch (const FatalError& e) {
    EXPECT_NE(std::string(e.what()), "");
  }
}

TEST_F(StressRun, QueriesNestedTenThousandDeep) {
  const std::string src = file("nested.xml", deepDocument(3));
  auto nested = [&](int depth) {
    std::string q;
    for (int i = 0; i < depth; ++i) q += "filterAllExact name() in (";
    q += "filterAllExact item(name()) in " + src + " (P)";
    q += std::string(static_cast<std::size_t>(depth), ')');
    return run(q);
  };
  const std::string once = nested(1);
  EXPECT_EQ(once, "<Results>\n   <name/>\n</Results>\n");
  EXPECT_EQ(nested(10000), once);
}

TEST_F(StressRun, ExponentialMatchConditionFinishes) {
  const std::string src = file("names.xml", "<site><person><name>" + std::string(40, 'a') +
                                                "</name></person></site>");
  // Nested stars over a text they almost match: exponential for naive
  // backtracking, and there is no "b" to find.
  EXPECT_EQ(run("filterAllExact person(name(X)) in " + src + " where &X match ((a*)*)*b& (P)"), "<Empty Result/>\n");
  EXPECT_EQ(run("filterAllExact person(name(X)) in " + src + " where &X match (a*)*a& (P)"),
            "<Results>\n   <person>\n      <name>" + std::string(40, 'a') + "</name>\n   </person>\n</Results>\n");
}

}  // namespace
}  // namespace vorn::language

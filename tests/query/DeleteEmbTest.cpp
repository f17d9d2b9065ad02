// Tests of label components and of the removal of answers from a numbered
// document.
#include "query/DeleteEmb.hpp"

#include <gtest/gtest.h>

#include "platform/FatalError.hpp"

namespace vorn::query {
namespace {

Tree E(std::string name, std::vector<Tree> kids = {}) { return xml::elTree(std::move(name), std::move(kids)); }
Tree T(std::string text) { return xml::txTree(std::move(text)); }

// Compact form: elements as name(kids,...), texts in quotes.
std::string dump(const Tree& t) {
  if (const auto* x = std::get_if<xml::TXNode>(&t.label())) return "'" + x->text + "'";
  std::string s = std::get<xml::ELNode>(t.label()).name;
  if (t.children().empty()) return s;
  s += "(";
  for (std::size_t i = 0; i < t.children().size(); ++i) s += (i ? "," : "") + dump(t.children()[i]);
  return s + ")";
}

TEST(LabelComponents, Table) {
  struct Case {
    const char* label;
    int k;
    const char* component;
  };
  const Case cases[] = {{"a^b^c", 1, "a"}, {"a^b^c", 2, "b"}, {"a^b^c", 3, "c"}, {"abc", 1, "abc"},
                        {"", 1, ""},       {"a^", 2, ""},     {"^a", 1, ""},     {"a^^b", 2, ""},
                        {"a^^b", 3, "b"},  {"x^y^7", 2, "y"}, {"x^y^7", 3, "7"}, {"b^4^12", 3, "12"}};
  for (const Case& c : cases) EXPECT_EQ(getLabelComponent(c.label, c.k), c.component) << c.label << " " << c.k;
  EXPECT_THROW(getLabelComponent("a^b^c", 4), FatalError);
  EXPECT_THROW(getLabelComponent("abc", 2), FatalError);
  EXPECT_THROW(getLabelComponent("abc", 0), FatalError);
}

TEST(LabelComponents, FromTreesAndMakeT) {
  EXPECT_EQ(getfromLabel(E("and^1^0"), 1), "and");
  EXPECT_EQ(getfromLabel(xml::elTree("b^4^12", {T("t")}, {{"k", "v"}}), 3), "12");
  EXPECT_EQ(getfromLabel(T("v^5^9"), 2), "5");
  EXPECT_TRUE(makeT("x", {}).empty());
  const auto one = makeT("x", {T("t")});
  ASSERT_EQ(one.size(), 1U);
  EXPECT_EQ(dump(one.front()), "x('t')");
}

TEST(LabelComponents, ReadFromTheEnd) {
  EXPECT_EQ(lastComponent("x^y^7"), "7");
  EXPECT_EQ(idComponent("x^y^5^7"), "5");
  EXPECT_EQ(lastComponent("abc"), std::nullopt);
  EXPECT_EQ(idComponent("b^7"), std::nullopt);
  EXPECT_EQ(readDecimal(" 12 ", true), 12);
  EXPECT_EQ(readDecimal(" 12 ", false), std::nullopt);
  EXPECT_EQ(readDecimal("1a", true), std::nullopt);
  EXPECT_THROW(readNumber(std::string_view("x")), FatalError);
}

// a^1 over b^2 (over x^3) and c^4 (over y^5).
Tree smallDoc() { return E("a^1", {E("b^2", {T("x^3")}), E("c^4", {T("y^5")})}); }

TEST(DeleteEmb, WithoutAssociations) {
  struct Case {
    const char* what;
    Tree document;
    Tree answer;
    const char* result;
  };
  const Case cases[] = {
      {"leaf answer son takes its subtree", smallDoc(), E("a^2^1", {E("b^3^2")}), "a^1(c^4('y^5'))"},
      {"every son taken", smallDoc(), E("a^2^1", {E("b^3^2"), E("c^4^4")}), "'empty text'"},
      {"a text answer takes only the text; path nodes stay", smallDoc(), E("a^2^1", {T("x^3^3")}),
       "a^1(b^2,c^4('y^5'))"},
      {"the whole document", smallDoc(), E("a^2^1"), "'empty text'"},
      {"combined answer taking every son", smallDoc(), E("and^1^0", {E("b^3^2"), E("c^5^4")}),
       "'empty text'"},
      {"emptied document stays", T("empty text"), E("a^2^1", {E("b^3^2")}), "'empty text'"},
      {"member at the document element takes nothing", smallDoc(),
       E("and^1^0", {E("a^2^1", {E("b^3^2")})}), "a^1(b^2('x^3'),c^4('y^5'))"},
      {"two answer sons at one position", smallDoc(), E("a^2^1", {E("b^3^2"), E("b^4^2")}),
       "a^1(c^4('y^5'))"},
      {"answer element reaching a document text changes nothing", smallDoc(),
       E("a^2^1", {E("x^3^3")}), "a^1(b^2('x^3'),c^4('y^5'))"},
      {"position below the first son goes to the first son", smallDoc(), E("q^2^0"),
       "a^1(b^2('x^3'),c^4('y^5'))"},
      {"a deeper text found by position", smallDoc(), T("y^9^5"), "a^1(b^2('x^3'),c^4)"},
      {"trailing blank is another text", smallDoc(), E("a^2^1", {E("b^3^2 ")}),
       "a^1(b^2('x^3'),c^4('y^5'))"},
      {"document text holding a caret", E("a^1", {T("x^y^2"), E("b^3")}), E("a^2^1", {T("x^y^3^2")}),
       "a^1(b^3)"},
      {"a leaf without a position takes nothing", smallDoc(), E("a^2^1", {T("abc ")}),
       "a^1(b^2('x^3'),c^4('y^5'))"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(dump(deleteEmbeddingFromText(c.document, c.answer, {})), c.result) << c.what;
}

// a^1 over b^2 (over @k^3 over v^4, and x^5) and c^6.
Tree attrDoc() { return E("a^1", {E("b^2", {E("@k^3", {T("v^4")}), T("x^5")}), E("c^6")}); }

TEST(DeleteEmb, WithAssociations) {
  struct Case {
    const char* what;
    Tree answer;
    std::vector<Association> assocs;
    const char* result;
  };
  const Case cases[] = {
      {"bound trees of a leaf variable go, the node stays", E("a^2^1", {E("b^3^2")}),
       {{"3", {T("x^0^5")}}}, "a^1(b^2(@k^3('v^4')),c^6)"},
      {"all bound trees gone takes the node", E("a^2^1", {E("b^3^2")}),
       {{"3", {E("@k^0^3", {T("v^0^4")}), T("x^0^5")}}}, "a^1(c^6)"},
      {"association below the node's id is dropped unused", E("a^3^1", {E("b^4^2")}),
       {{"2", {E("c^0^6")}}}, "a^1(c^6)"},
      {"the same association used", E("a^2^1", {E("b^4^2")}), {{"2", {E("c^0^6")}}},
       "'empty text'"},
      {"association never met takes nothing", E("a^2^1", {E("b^3^2")}),
       {{"9", {T("x^0^5")}}}, "a^1(c^6)"},
      {"attribute value text only", E("a^2^1", {E("b^3^2", {T("v^4^4")})}), {{"9", {}}},
       "a^1(b^2(@k^3,'x^5'),c^6)"},
      {"position with a trailing blank reads as a number", E("a^2^1", {E("b^3^2 ")}),
       {{"9", {}}}, "a^1(c^6)"},
      {"bound trees of an answer node matched as a text", E("a^2^1", {T("b^3^2")}),
       {{"3", {T("x^0^5")}}}, "a^1(b^2(@k^3('v^4')),c^6)"},
      {"answer sons and bound trees both go", E("a^2^1", {E("b^3^2", {T("x^4^5")})}),
       {{"3", {E("@k^0^3")}}}, "a^1(c^6)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(dump(deleteEmbeddingFromText(attrDoc(), c.answer, c.assocs)), c.result) << c.what;
}

TEST(DeleteEmb, AssociationsLeftAreThreaded) {
  const WalkResult r = deleteEmbFromText(attrDoc(), E("a^2^1", {E("b^3^2")}), {{"3", {T("x^0^5")}}, {"7", {}}});
  ASSERT_EQ(r.trees.size(), 1U);
  ASSERT_EQ(r.left.size(), 1U);
  EXPECT_EQ(r.left.front().id, "7");
}

TEST(DeleteEmb, FindNodeAndDelAux) {
  const std::vector<Tree> sons = smallDoc().children();
  const WalkResult f = findNode(sons, T("y^7^5"), {});
  ASSERT_EQ(f.trees.size(), 2U);
  EXPECT_EQ(dump(f.trees[1]), "c^4");
  EXPECT_EQ(f.trees[0].identity(), sons[0].identity()) << "untouched sons are shared";
  EXPECT_TRUE(findNode({}, E("y^7^5"), {}).trees.empty());
  const WalkResult d = delAux(sons, {E("b^3^2"), E("c^4^4")}, {});
  EXPECT_TRUE(d.trees.empty());
  EXPECT_EQ(delAux(sons, {}, {}).trees.size(), 2U);
}

// Follows first sons to the bottom: (levels, label there).
std::pair<int, std::string> firstPathBottom(const Tree& t) {
  const Tree* cur = &t;
  int levels = 0;
  while (!cur->children().empty()) {
    cur = &cur->children().front();
    ++levels;
  }
  return {levels, dump(*cur)};
}

TEST(DeleteEmb, DeepDocumentNeedsNoDeepStack) {
  const int depth = 200000;
  const std::string leafNo = std::to_string(depth + 1);
  Tree t = T("leaf^" + leafNo);
  for (int i = depth; i >= 1; --i) t = E("e^" + std::to_string(i), {t, E("s^" + std::to_string(depth + 1 + i))});
  EXPECT_EQ(firstPathBottom(deleteEmbeddingFromText(t, E("leaf^2^" + leafNo), {})),
            std::make_pair(depth, "'leaf^" + leafNo + "'"))
      << "an element answer leaves a text unchanged";
  EXPECT_EQ(firstPathBottom(deleteEmbeddingFromText(t, T("leaf^2^" + leafNo), {})),
            std::make_pair(depth, "s^" + std::to_string(2 * depth + 1)))
      << "the text goes, the path stays";
  EXPECT_EQ(firstPathBottom(deleteEmbeddingFromText(t, E("e^3^" + std::to_string(depth / 2)), {})),
            std::make_pair(depth / 2 - 1, "s^" + std::to_string(depth + depth / 2)));
}

TEST(DeleteEmb, CombinedMembersMeetAssociationsInIdOrder) {
  // An "and" of three members stands later members first (c, a, b); the
  // bound content of a (id 2) must still be used, not dropped at c (id 4).
  const Tree d = E("r^1", {E("a^2", {T("x^3"), E("e^4")}), E("b^5", {T("y^6")}), E("c^7", {T("z^8"), E("f^9")})});
  const Tree answer = E("and^1^0", {E("c^4^7"), E("a^2^2"), E("b^3^5")});
  EXPECT_EQ(dump(deleteEmbeddingFromText(d, answer, {{"2", {T("x^0^3")}}, {"4", {T("z^0^8")}}})),
            "r^1(a^2(e^4),c^7(f^9))");
  EXPECT_EQ(dump(deleteEmbeddingFromText(d, answer, {})), "'empty text'");
  EXPECT_EQ(memberOrder({E("c^4^7"), E("a^2^2"), E("b^3^5")}), (std::vector<std::size_t>{1, 2, 0}));
}

}  // namespace
}  // namespace vorn::query

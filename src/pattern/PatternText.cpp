// Pattern display text and the read-back check
// (tests: tests/pattern/PatternTextTest.cpp, tests/pattern/PatternPropertyTest.cpp).
//
// The printer runs over an explicit stack of tasks: print a tree, print a
// parenthesised group, write a closing line, put a suffix at the end of the
// text written so far. Each tree's text ends with a line break, so a suffix
// that belongs at the end of a tree's last line is written, once the tree is
// done, just before that line break.
//
// An element with attributes is first rewritten: its name gets "$" for a
// "type" attribute, and its variables become bare text sons (`varFormat`).
// The printer remembers those texts by node identity, so that they are
// written without apostrophes while the pattern's own texts get them.
//
// Shapes that no rule of the notation writes are still given a text, so the
// printer never fails: an element other than "and", "or", "xor" with two or
// more sons is written under its name with commas at every flag, and a
// variable that cannot go inside the element's one son stands before the
// sons. Such texts do not read back, and `patternRoundTrips` says so.
#include "pattern/PatternText.hpp"

#include <algorithm>
#include <unordered_set>

#include "language/Filter.hpp"
#include "language/FilterParser.hpp"
#include "pattern/QueryText.hpp"
#include "platform/Text.hpp"

namespace vorn::pattern {
namespace {

const xml::ELNode* element(const xml::Tree& t) { return std::get_if<xml::ELNode>(&t.label()); }

bool isBooleanName(const std::string& name) { return name == "and" || name == "or" || name == "xor"; }

std::string separator(const std::string& op) {
  if (op == "or") return " |";
  if (op == "xor") return " ?";
  return " ,";
}

// A member that a dissolved group of `op` writes in parentheses: a group of
// another operator with two or more members.
bool isForeignGroup(const xml::Tree& t, const std::string& op) {
  const xml::ELNode* e = element(t);
  return e && e->attributes.empty() && isBooleanName(e->name) && e->name != op && t.children().size() >= 2;
}

// The variable texts made for the printer are recorded in `made`, which
// keeps them alive for the whole print so that their identities stay theirs.
std::vector<xml::Tree> formatVars(const xml::Attributes& attributes, const std::vector<xml::Tree>& sons,
                                  std::vector<xml::Tree>* made) {
  std::vector<xml::Tree> vars;
  for (const xml::Attribute& a : attributes) {
    if (a.first != "var") continue;
    vars.push_back(xml::txTree(a.second));
    if (made) made->push_back(vars.back());
  }
  if (vars.empty()) return sons;
  if (sons.empty()) return vars;
  if (sons.size() == 1) {
    const xml::ELNode* e = element(sons[0]);
    if (e && e->attributes.empty()) {
      std::vector<xml::Tree> cs = std::move(vars);
      cs.insert(cs.end(), sons[0].children().begin(), sons[0].children().end());
      return {xml::Tree(sons[0].label(), std::move(cs))};
    }
  }
  vars.insert(vars.end(), sons.begin(), sons.end());
  return vars;
}

class Printer {
 public:
  std::string run(int level, int flag, const xml::Tree& tree, const std::string& suffix) {
    push(Task::Tree, level, flag, tree, suffix);
    loop();
    return std::move(out_);
  }

  // The members of a list at `level`, joined by the separator of `op`.
  std::string runList(int level, const std::vector<xml::Tree>& trees, const std::string& op, int flag) {
    pushMembers(level, flag, trees, op);
    loop();
    return std::move(out_);
  }

 private:
  enum class Task { Tree, Group, Line, Suffix };
  struct Item {
    Task task;
    int level;
    int flag;
    xml::Tree tree;
    std::string text;  // the suffix of a tree or group, the content of a line
  };

  void push(Task task, int level, int flag, xml::Tree tree, std::string text) {
    stack_.push_back(Item{task, level, flag, std::move(tree), std::move(text)});
  }
  void pushLine(int level, std::string content) { push(Task::Line, level, 0, xml::Tree(), std::move(content)); }

  void line(int level, std::string_view content) {
    out_.append(static_cast<std::size_t>(std::max(level, 0)) * language::sepBln, ' ');
    out_ += content;
    out_.push_back('\n');
  }

  // Members in order; the last gets no separator. At a non-zero flag a
  // member group of another operator is parenthesised.
  void pushMembers(int level, int flag, const std::vector<xml::Tree>& members, const std::string& op) {
    for (std::size_t i = members.size(); i-- > 0;) {
      std::string suffix = i + 1 < members.size() ? separator(op) : std::string();
      const bool group = flag != 0 && isForeignGroup(members[i], op);
      push(group ? Task::Group : Task::Tree, level, flag, members[i], std::move(suffix));
    }
  }

  void loop() {
    while (!stack_.empty()) {
      Item it = std::move(stack_.back());
      stack_.pop_back();
      switch (it.task) {
        case Task::Line: line(it.level, it.text); break;
        case Task::Suffix:
          out_.pop_back();
          out_ += it.text;
          out_.push_back('\n');
          break;
        case Task::Group: {
          const std::string& op = element(it.tree)->name;
          line(it.level, "(");
          pushLine(it.level, ")" + it.text);
          pushMembers(it.level + 1, it.flag, it.tree.children(), op);
          break;
        }
        case Task::Tree: tree(it.level, it.flag, it.tree, it.text); break;
      }
    }
  }

  std::string textOf(const xml::Tree& t) const {
    const auto* x = std::get_if<xml::TXNode>(&t.label());
    const std::string& s = x ? x->text : std::string();
    if (bare_.count(t.identity())) return s;
    return "'" + s + "'";
  }

  void tree(int n, int f, const xml::Tree& t, const std::string& s) {
    const xml::ELNode* e = element(t);
    if (!e) {
      line(n, textOf(t) + s);
      return;
    }
    if (!e->attributes.empty()) {
      const std::size_t before = made_.size();
      xml::Tree plain(xml::elNode(controlName(e->name, e->attributes)), formatVars(e->attributes, t.children(), &made_));
      for (std::size_t i = before; i < made_.size(); ++i) bare_.insert(made_[i].identity());
      push(Task::Tree, n, 1, std::move(plain), s);
      return;
    }
    const std::string& name = e->name;
    const auto& sons = t.children();
    if (sons.empty()) {
      line(n, name + "()" + s);
    } else if (sons.size() == 1) {
      const xml::Tree& son = sons[0];
      if (const auto* x = std::get_if<xml::TXNode>(&son.label()); x && son.children().empty()) {
        const std::size_t measure = 3 * static_cast<std::size_t>(std::max(n, 0)) + 2 * text::length(name) +
                                    text::length(x->text) + 5;
        if (measure <= static_cast<std::size_t>(language::maxLengthElement)) {
          line(n, name + "(" + textOf(son) + ")" + s);
        } else {
          line(n, name + "(");
          line(n + 1, textOf(son));
          line(n, ")" + s);
        }
      } else {
        line(n, name + "(");
        pushLine(n, ")" + s);
        push(Task::Tree, n + 1, 1, son, {});
      }
    } else if (f != 0 && isBooleanName(name)) {
      if (!s.empty()) push(Task::Suffix, n, 0, xml::Tree(), s);
      pushMembers(n, f, sons, name);
    } else {
      line(n, name + "(");
      pushLine(n, ")" + s);
      pushMembers(n + 1, 0, sons, "and");
    }
  }

  std::string out_;
  std::vector<Item> stack_;
  std::vector<xml::Tree> made_;           // variable texts made while printing
  std::unordered_set<const void*> bare_;  // their identities
};

// An attribute list with the "type" values blanked and the pairs in order.
xml::Attributes normalised(const xml::Attributes& atts) {
  xml::Attributes out = atts;
  for (xml::Attribute& a : out)
    if (a.first == "type") a.second.clear();
  std::sort(out.begin(), out.end());
  return out;
}

bool sameLabel(const xml::XMLNode& a, const xml::XMLNode& b) {
  if (const auto* ea = std::get_if<xml::ELNode>(&a)) {
    const auto* eb = std::get_if<xml::ELNode>(&b);
    return eb && ea->name == eb->name && normalised(ea->attributes) == normalised(eb->attributes);
  }
  if (const auto* ta = std::get_if<xml::TXNode>(&a)) {
    const auto* tb = std::get_if<xml::TXNode>(&b);
    return tb && ta->text == tb->text;
  }
  return false;
}

}  // namespace

std::string controlName(const std::string& name, const xml::Attributes& attributes) {
  const bool typed =
      std::any_of(attributes.begin(), attributes.end(), [](const xml::Attribute& a) { return a.first == "type"; });
  return typed ? "$" + name : name;
}

std::vector<xml::Tree> varFormat(const xml::Attributes& attributes, const std::vector<xml::Tree>& sons) {
  return formatVars(attributes, sons, nullptr);
}

std::string showFormattedTerm(int level, int flag, const xml::Tree& tree, const std::string& suffix) {
  return Printer().run(level, flag, tree, suffix);
}

std::string showAux(int level, const std::vector<xml::Tree>& trees, const std::string& op, int flag) {
  return Printer().runList(level, trees, op, flag);
}

bool samePattern(const xml::Tree& a, const xml::Tree& b) {
  std::vector<std::pair<const xml::Tree*, const xml::Tree*>> stack{{&a, &b}};
  while (!stack.empty()) {
    auto [x, y] = stack.back();
    stack.pop_back();
    if (!sameLabel(x->label(), y->label()) || x->children().size() != y->children().size()) return false;
    for (std::size_t i = 0; i < x->children().size(); ++i) stack.emplace_back(&x->children()[i], &y->children()[i]);
  }
  return true;
}

bool patternRoundTrips(const xml::Tree& root) {
  const std::string text = deleteBlanc(showFormattedTerm(0, 0, root, ""));
  const language::ParseResult r = language::filterParser("filterOneBest " + text + " in file 'x'");
  const auto* ok = std::get_if<language::ParseOk>(&r);
  return ok && samePattern(ok->value.children()[1], root);
}

}  // namespace vorn::pattern

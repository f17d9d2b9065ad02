// Query preparation: numbering a pattern (visitQuery) and extending it with
// explicit deletion alternatives (extendQuery), the summed-deletion-cost
// list read by the embedding evaluator, and the preparation debug views.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "xml/XML.hpp"

namespace vorn::query {

// (query node id as decimal text, pattern label): the query mapping.
using QueryMapping = std::vector<std::pair<std::string, std::string>>;
// (query node id as decimal text, variable name), ascending by id.
using VarList = std::vector<std::pair<std::string, std::string>>;
// (query node id as decimal text, value of the "type" attribute), ascending
// by id: the nodes searched with the other search type.
using SearchTypes = std::vector<std::pair<std::string, std::string>>;
// (query node id as decimal text, deletion cost charged at that node); an
// id that is not listed counts 0. Every stored cost is delcost.
using SumDelCost = std::vector<std::pair<std::string, int>>;

// A pattern numbered without deletion alternatives.
struct VisitedQuery {
  xml::Tree tree;            // the numbered tree: labels are id texts
  QueryMapping mapping;      // one pair per numbered node, in preorder
  VarList variables;         // one pair per "var" attribute, in preorder
  SearchTypes searchTypes;   // one pair per "type" attribute, in preorder
  int lastId = 0;            // the largest id given
};

// A pattern numbered with its deletion alternatives (or-nodes).
struct ExtendedQuery {
  xml::Tree tree;            // the extended numbered tree
  QueryMapping mapping;      // one pair per node, in the extension's order
  SumDelCost sumDelCost;     // deletion costs, in the extension's order
  VarList variables;         // ascending by id; deleted copies marked
  SearchTypes searchTypes;   // ascending by id
  int lastId = 0;            // the largest id given, alternatives included
};

// An extended pattern as flat arrays, for the evaluator: what the tree of
// ExtendedQuery holds, without a shared node per pattern node.
struct FlatPattern {
  struct Node {
    int number = 0;            // the node's id (its label in the tree form)
    bool text = false;         // a text node (else an element)
    std::uint32_t firstKid = 0;  // its children: kids[firstKid, firstKid + kidCount)
    std::uint32_t kidCount = 0;
  };
  std::vector<Node> nodes;
  std::vector<std::uint32_t> kids;
  std::uint32_t root = 0;
  // The pattern label and the deletion cost of node number firstNumber + i
  // at i (what the mapping and SumDelCost lists give); the labels point into
  // source, the pattern extended, or at a constant.
  xml::Tree source;
  int firstNumber = 0;
  std::vector<const std::string*> labelAt;
  std::vector<int> sdcAt;
};

// ExtendedQuery with the flat pattern in place of the tree and its lists.
struct FlatExtendedQuery {
  FlatPattern pattern;
  VarList variables;
  SearchTypes searchTypes;
  int lastId = 0;
};

// The five parts that numbering a list of siblings gives.
struct VisitedList {
  std::vector<xml::Tree> trees;  // numbered siblings, in input order
  QueryMapping mapping;
  VarList variables;
  SearchTypes searchTypes;
  int nextId = 0;                // last id used + 1 (first id when empty)
};

// Numbers the pattern in preorder from firstId, keeping only the first child
// of a plain element and every son of an attribute-free "and", "or" or
// "xor" element. Fails (FatalError) on a text with children, on a node that
// is neither an element nor a text, and on bad attributes.
VisitedQuery visitQuery(const xml::Tree& pattern, int firstId);

// Numbers a list of sibling patterns one after another from firstId.
VisitedList visitMap(const std::vector<xml::Tree>& siblings, int firstId);

// Reads a node's "var" and "type" attributes and puts its entries in front
// of the given lists. Fails with "Multiple variable at node \"<id>\"" for
// more than two attributes or two "var" attributes, and with an unhandled
// case for an attribute of another name.
std::pair<VarList, SearchTypes> getVarandType(const std::string& id,
                                              const xml::Attributes& attributes,
                                              VarList variables, SearchTypes searchTypes,
                                              int varCount);

// Numbers the pattern from firstId and writes every deletion of an element
// with a child (below the root) as an "or" node over the kept copy and the
// deletion alternative. A chain of m such elements grows to 3 * 2^m - 2
// nodes.
ExtendedQuery extendQuery(const xml::Tree& pattern, int firstId);
// The same extension (same failures) with the pattern, its labels and its
// deletion costs as flat arrays by node number.
FlatExtendedQuery extendQueryFlat(const xml::Tree& pattern, int firstId);

// Marks every variable name of one character with a leading "C"; longer
// names stay. An empty name is an unhandled case.
VarList markDuplicate(VarList variables);

// The list with (id, cost) in front when cost is not 0, else unchanged.
SumDelCost addSDC(int id, int cost, SumDelCost sdc);

// The cost of the first entry whose id text equals id, 0 when none does.
int getSDC(std::string_view id, const SumDelCost& sdc);

// Splits trees into (elements with at least one child, leaves), each in
// input order. A root that is neither an element nor a text is an
// unhandled case.
std::pair<std::vector<xml::Tree>, std::vector<xml::Tree>> divideArgs(
    const std::vector<xml::Tree>& trees);

// Debug views: they write to the given stream (standard output by default).
void viewM1(const std::pair<std::string, std::string>& pair, std::ostream& out);
void viewSDC(const std::pair<std::string, int>& entry, std::ostream& out);
// A cost held as text is written between double quotes.
void viewSDC(const std::pair<std::string, std::string>& entry, std::ostream& out);
void viewAll(const xml::Tree& tree, const QueryMapping& mapping, const SumDelCost& sdc,
             const VarList& variables, const SearchTypes& searchTypes, int lastId,
             std::ostream& out);
void viewAll(const xml::Tree& tree, const QueryMapping& mapping,
             const std::vector<std::pair<std::string, std::string>>& sdc,
             const VarList& variables, const SearchTypes& searchTypes, int lastId,
             std::ostream& out);
void viewVisitedQuery(const xml::Tree& pattern, int firstId);
void viewVisitedQuery(const xml::Tree& pattern, int firstId, std::ostream& out);
void viewExtendedQuery(const xml::Tree& pattern, int firstId);
void viewExtendedQuery(const xml::Tree& pattern, int firstId, std::ostream& out);

}  // namespace vorn::query

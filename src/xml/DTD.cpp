// The DTD model and the entity tables. Tests: tests/xml/DTDTest.cpp
#include "xml/DTD.hpp"

#include "xml/TextForm.hpp"
#include "xml/XMLScanner.hpp"

namespace vorn::xml {

// The static local is built on the first call only, and C++ makes that one initialization even
// when threads call at once. Every caller then shares the same table.
const EntityTable& predefinedEntities() {
  // Inserted from the last pair of the list to the first, so the table
  // reads quot, apos, gt, amp, lt.
  static const EntityTable table = [] {
    const std::pair<const char*, const char*> list[] = {
        {"lt", "<"}, {"amp", "&"}, {"gt", ">"}, {"apos", "'"}, {"quot", "\""}};
    EntityTable t = empty<std::string, EntityText>();
    for (int i = 4; i >= 0; --i)
      t = insert(std::string(list[i].first), EntityText{EN_INTERNAL{list[i].second}}, std::move(t));
    return t;
  }();
  return table;
}

// Only the first pair with the name is looked at. If that pair is external, the result is null
// even when a later pair with the same name is internal. The pointer refers into the table's own
// pairs, so it holds only while that table object lives unchanged.
const std::string* findInternalEntity(const EntityTable& table, std::string_view name) {
  const auto i = table.find(std::string(name));
  if (!i) return nullptr;
  // get_if gives null when the variant holds EN_EXTERNAL.
  const auto* in = std::get_if<EN_INTERNAL>(&table.pairs()[*i].second);
  return in ? &in->text : nullptr;
}

// Copies the text found by findInternalEntity.
std::optional<std::string> expandInternalEntity(const EntityTable& table, std::string_view name) {
  if (const std::string* t = findInternalEntity(table, name)) return *t;
  return std::nullopt;
}

// ---------------------------------------------------------------- model

std::string AttDefault::value() const {
  // Only the five predefined entities are used here, never the general entities of a DTD. A
  // non-literal default comes back as written.
  if (!literal_) return raw_;
  return expandReferences(predefinedEntities(), raw_);
}

// Because declareGeneralEntity keeps the first declaration, a later declaration of "amp" or "lt"
// leaves the predefined text in force.
DTD emptyDTD() {
  DTD d;
  d.genents = predefinedEntities();
  return d;
}

// insert replaces the value of a known name in place. If a name appears twice in `names`, the
// later one is written over the earlier, and the result is the same record either way. Each
// ELEMTYPE gets its own name as gi.
DTD declareElements(const std::vector<std::string>& names, std::pair<bool, bool> omissibility,
                    const CONTYPE& content,
                    const std::pair<std::vector<std::string>, std::vector<std::string>>& exceptions, DTD dtd) {
  for (const auto& n : names)
    dtd.elements = insert(n, ELEMTYPE{n, content, omissibility, exceptions.first, exceptions.second},
                          std::move(dtd.elements));
  return dtd;
}

// Each name gets its own copy of defs.
DTD declareAttlist(const std::vector<std::string>& names, const std::vector<ATTDEF>& defs, DTD dtd) {
  for (const auto& n : names) dtd.attlists = insert(n, defs, std::move(dtd.attlists));
  return dtd;
}

namespace {
// Combining function for insertWith. It drops the new text, so the earliest declaration of an
// entity wins.
EntityText keepOld(const EntityText& old, const EntityText&) { return old; }
}  // namespace

DTD declareGeneralEntity(const std::string& name, EntityText text, DTD dtd) {
  dtd.genents = insertWith(keepOld, name, std::move(text), std::move(dtd.genents));
  return dtd;
}

DTD declareParameterEntity(const std::string& name, EntityText text, DTD dtd) {
  dtd.parments = insertWith(keepOld, name, std::move(text), std::move(dtd.parments));
  return dtd;
}

// No duplicate check is made: declaring the same name twice leaves two entries, the newer first.
// Inserting at the front moves every existing entry.
DTD declareNotation(const std::string& name, const ExternalId&, DTD dtd) {
  dtd.notations.insert(dtd.notations.begin(), name);
  return dtd;
}

// ---------------------------------------------------------------- text forms
//
// Variants: the name, then the field at precedence 11, in parentheses at a
// context precedence of 11 or more. Records: "NAME {field = text, ...}",
// likewise enclosed. Primitive tokens and content models use declaration
// notation ("(a, b*)") and ignore the precedence.

namespace {
using textform::appendQuoted;

void appendNames(std::string& out, const std::vector<std::string>& names) {
  textform::appendSequence(out, names, [](std::string& o, const std::string& n) { appendQuoted(o, n); });
}

// "Nothing" has no field and is never enclosed. "Just x" is enclosed only at a high enough context
// precedence.
void appendOptional(std::string& out, int prec, const std::optional<std::string>& v) {
  if (!v) {
    out += "Nothing";
    return;
  }
  textform::openParen(out, prec);
  out += "Just ";
  appendQuoted(out, *v);
  textform::closeParen(out, prec);
}

// Pairs are written in table order, duplicates included. Attribute lists are vectors, which have
// no showsPrec overload, so they go through showDTDList. Other values sit inside a tuple and are
// shown at precedence 0.
template <class V>
void appendTable(std::string& out, const Table<std::string, V>& t) {
  out.push_back('[');
  bool first = true;
  for (const auto& [k, v] : t.pairs()) {
    if (!first) out.push_back(',');
    first = false;
    out.push_back('(');
    appendQuoted(out, k);
    out.push_back(',');
    if constexpr (std::is_same_v<V, std::vector<ATTDEF>>) {
      out += showDTDList(v);
    } else {
      showsPrec(out, 0, v);
    }
    out.push_back(')');
  }
  out.push_back(']');
}
}  // namespace

// Declaration notation: the element name is written unquoted and the precedence is ignored.
void showsPrec(std::string& out, int, const PrimitiveToken& t) {
  if (t.kind == PrimitiveToken::Kind::PCDATA)
    out += "#PCDATA";
  else
    out += t.name;
}

void showsPrec(std::string& out, int, const ContentModel& c) {
  showContentModel(out, c, [](std::string& o, const PrimitiveToken& t) { showsPrec(o, 0, t); });
}

// DC_EMPTY and DC_ANY carry no field and are never enclosed. The model is shown at field
// precedence.
void showsPrec(std::string& out, int prec, const CONTYPE& c) {
  switch (c.kind) {
    case CONTYPE::Kind::DC_EMPTY: out += "DC_EMPTY"; return;
    case CONTYPE::Kind::DC_ANY: out += "DC_ANY"; return;
    case CONTYPE::Kind::DC_MODELGRP:
      textform::openParen(out, prec);
      out += "DC_MODELGRP ";
      showsPrec(out, textform::kFieldPrec, c.model);
      textform::closeParen(out, prec);
      return;
  }
}

void showsPrec(std::string& out, int prec, const ATT_TYPE& t) {
  using K = ATT_TYPE::Kind;
  // Indexed by the enum's underlying value, so this list must keep the order of ATT_TYPE::Kind.
  static constexpr const char* kNames[] = {"ATcdata",   "ATentity",   "ATentities", "ATid",       "ATidref",
                                           "ATidrefs",  "ATnmtoken",  "ATnmtokens", "ATnotation", "ATenumerated"};
  // Only ATnotation and ATenumerated carry a field. For example, ATenumerated with names a and b
  // becomes "ATenumerated" plus the quoted names, enclosed when prec is 11 or more.
  if (t.kind != K::ATnotation && t.kind != K::ATenumerated) {
    out += kNames[static_cast<int>(t.kind)];
    return;
  }
  textform::openParen(out, prec);
  out += kNames[static_cast<int>(t.kind)];
  out.push_back(' ');
  appendNames(out, t.names);
  textform::closeParen(out, prec);
}

void showsPrec(std::string& out, int prec, const ATT_DV& d) {
  using K = ATT_DV::Kind;
  // Must follow the declaration order of ATT_DV::Kind.
  static constexpr const char* kNames[] = {"ADVfixed", "ADVrequired", "ADVimplied",
                                           "ADVdefault", "ADVcurrent", "ADVconref"};
  if (d.kind != K::ADVfixed && d.kind != K::ADVdefault) {
    out += kNames[static_cast<int>(d.kind)];
    return;
  }
  textform::openParen(out, prec);
  out += kNames[static_cast<int>(d.kind)];
  out.push_back(' ');
  // Shows the value after expansion, not raw(), so an undefined entity in a literal default throws
  // here.
  appendQuoted(out, d.value.value());
  textform::closeParen(out, prec);
}

void showsPrec(std::string& out, int prec, const EntityText& e) {
  // Both variants carry a field, so the parentheses depend only on prec.
  textform::openParen(out, prec);
  if (auto* in = std::get_if<EN_INTERNAL>(&e)) {
    out += "EN_INTERNAL ";
    appendQuoted(out, in->text);
  } else {
    const auto& id = std::get<EN_EXTERNAL>(e).id;
    out += "EN_EXTERNAL (";
    // The two identifiers sit in a tuple, so each is shown at precedence 0 without parentheses.
    appendOptional(out, 0, id.first);
    out.push_back(',');
    appendOptional(out, 0, id.second);
    out.push_back(')');
  }
  textform::closeParen(out, prec);
}

void showsPrec(std::string& out, int prec, const ATTDEF& a) {
  textform::openParen(out, prec);
  out += "ATTDEF {att_name = ";
  appendQuoted(out, a.att_name);
  out += ", att_type = ";
  showsPrec(out, 0, a.att_type);
  out += ", att_dv = ";
  showsPrec(out, 0, a.att_dv);
  out.push_back('}');
  textform::closeParen(out, prec);
}

void showsPrec(std::string& out, int prec, const ELEMTYPE& e) {
  textform::openParen(out, prec);
  out += "ELEMTYPE {gi = ";
  appendQuoted(out, e.gi);
  out += ", contype = ";
  showsPrec(out, 0, e.contype);
  out += ", omissibility = (";
  textform::appendBool(out, e.omissibility.first);
  out.push_back(',');
  textform::appendBool(out, e.omissibility.second);
  out += "), inclusions = ";
  appendNames(out, e.inclusions);
  out += ", exclusions = ";
  appendNames(out, e.exclusions);
  out.push_back('}');
  textform::closeParen(out, prec);
}

// Fields appear in the order the DTD struct declares them.
void showsPrec(std::string& out, int prec, const DTD& d) {
  textform::openParen(out, prec);
  out += "DTD {elements = ";
  appendTable(out, d.elements);
  out += ", attlists = ";
  appendTable(out, d.attlists);
  out += ", genents = ";
  appendTable(out, d.genents);
  out += ", parments = ";
  appendTable(out, d.parments);
  out += ", notations = ";
  appendNames(out, d.notations);
  out += ", dtdname = ";
  appendQuoted(out, d.dtdname);
  out.push_back('}');
  textform::closeParen(out, prec);
}

}  // namespace vorn::xml

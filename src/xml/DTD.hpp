// The DTD model: entity tables with the five predefined entities, and (with
// the declaration parser) element types, attribute lists and notations.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "xml/AssocList.hpp"

namespace vorn::xml {

// An external identifier: (public identifier, system identifier), each optional.
using ExternalId = std::pair<std::optional<std::string>, std::optional<std::string>>;

// What an entity stands for: its replacement text, or an external identifier.
struct EN_INTERNAL {
  std::string text;  // replacement text
};
struct EN_EXTERNAL {
  ExternalId id;     // (public, system)
};
using EntityText = std::variant<EN_INTERNAL, EN_EXTERNAL>;

// Entity name -> what it stands for; the first pair with a name decides.
using EntityTable = Table<std::string, EntityText>;

// The five predefined entities, in the table order quot, apos, gt, amp, lt.
// Built once and shared.
const EntityTable& predefinedEntities();

// The replacement text of the first pair named `name`, when that pair is an
// internal entity; no value for an external entity or an unknown name.
std::optional<std::string> expandInternalEntity(const EntityTable& table, std::string_view name);
// The same without copying the replacement text: null when there is none.
const std::string* findInternalEntity(const EntityTable& table, std::string_view name);

// ---------------------------------------------------------------- DTD model

// A leaf of a content model: character data or an element name.
struct PrimitiveToken {
  enum class Kind : unsigned char { PCDATA, ELEMENT } kind = Kind::PCDATA;
  std::string name;  // ELEMENT only
  friend bool operator==(const PrimitiveToken&, const PrimitiveToken&) = default;
};
inline PrimitiveToken PCDATA() { return {PrimitiveToken::Kind::PCDATA, {}}; }
inline PrimitiveToken ELEMENT(std::string name) { return {PrimitiveToken::Kind::ELEMENT, std::move(name)}; }

// A content-model expression over primitives of type T.
template <class T>
struct CE {
  enum class Kind : unsigned char {
    Prim,  // one primitive
    Rep,   // zero or more ("*"), one member
    Opt,   // optional ("?"), one member
    Plus,  // one or more ("+"), one member
    Seq,   // all, in order (",")
    Or,    // exactly one ("|")
    And    // all, any order ("&")
  };
  Kind kind = Kind::Prim;
  std::optional<T> prim;       // Prim only
  std::vector<CE> members;     // the operand of Rep/Opt/Plus, the members of a group

  // Same variant and equal contents (members element by element).
  friend bool operator==(const CE& a, const CE& b) {
    return a.kind == b.kind && a.prim == b.prim && a.members == b.members;
  }
};
template <class T> CE<T> Prim(T x) { return {CE<T>::Kind::Prim, std::move(x), {}}; }
template <class T> CE<T> Rep(CE<T> c) { return {CE<T>::Kind::Rep, std::nullopt, {std::move(c)}}; }
template <class T> CE<T> Opt(CE<T> c) { return {CE<T>::Kind::Opt, std::nullopt, {std::move(c)}}; }
template <class T> CE<T> Plus(CE<T> c) { return {CE<T>::Kind::Plus, std::nullopt, {std::move(c)}}; }
template <class T> CE<T> Seq(std::vector<CE<T>> cs) { return {CE<T>::Kind::Seq, std::nullopt, std::move(cs)}; }
template <class T> CE<T> Or(std::vector<CE<T>> cs) { return {CE<T>::Kind::Or, std::nullopt, std::move(cs)}; }
template <class T> CE<T> And(std::vector<CE<T>> cs) { return {CE<T>::Kind::And, std::nullopt, std::move(cs)}; }

using ContentModel = CE<PrimitiveToken>;

// Declared content.
struct CONTYPE {
  enum class Kind : unsigned char { DC_EMPTY, DC_ANY, DC_MODELGRP } kind = Kind::DC_EMPTY;
  ContentModel model;  // DC_MODELGRP only
};
inline CONTYPE DC_EMPTY() { return {CONTYPE::Kind::DC_EMPTY, {}}; }
inline CONTYPE DC_ANY() { return {CONTYPE::Kind::DC_ANY, {}}; }
inline CONTYPE DC_MODELGRP(ContentModel m) { return {CONTYPE::Kind::DC_MODELGRP, std::move(m)}; }

// Declared value of an attribute.
struct ATT_TYPE {
  enum class Kind : unsigned char {
    ATcdata, ATentity, ATentities, ATid, ATidref, ATidrefs, ATnmtoken, ATnmtokens,
    ATnotation,   // with notation names
    ATenumerated  // with the allowed values
  } kind = Kind::ATcdata;
  std::vector<std::string> names;  // ATnotation, ATenumerated
};

// Default value of an attribute. The value of ADVfixed and ADVdefault is
// kept as written and expanded (predefined entities, character references)
// when read with value(); an undefined entity fails then (FatalError).
class AttDefault {
 public:
  AttDefault() = default;
  AttDefault(std::string raw, bool literal) : raw_(std::move(raw)), literal_(literal) {}
  std::string value() const;
  const std::string& raw() const { return raw_; }
  bool isLiteral() const { return literal_; }

 private:
  std::string raw_;
  bool literal_ = false;
};
struct ATT_DV {
  enum class Kind : unsigned char { ADVfixed, ADVrequired, ADVimplied, ADVdefault, ADVcurrent, ADVconref } kind =
      Kind::ADVimplied;
  AttDefault value;  // ADVfixed, ADVdefault
};

// Entity types (parsed and dropped by the declaration parser).
enum class ENTTYPE : unsigned char { ETtext, ETcdata, ETsdata, ETndata, ETsubdoc, ETpi };

struct ATTDEF {
  std::string att_name;  // attribute name
  ATT_TYPE att_type;     // declared value
  ATT_DV att_dv;         // default value
};

struct ELEMTYPE {
  std::string gi;                          // element name
  CONTYPE contype;                         // declared content
  std::pair<bool, bool> omissibility;      // (start tag, end tag) may be omitted
  std::vector<std::string> inclusions;     // names after "+"
  std::vector<std::string> exclusions;     // names after "-"
};

// An entity with its type, text, data content notation and data attributes
// (nothing builds one).
struct Entity {
  std::string ename;
  ENTTYPE etype = ENTTYPE::ETtext;
  EntityText etext;
  std::optional<std::string> edcn;
  std::vector<std::pair<std::string, std::string>> eatts;
};

struct DTD {
  Table<std::string, ELEMTYPE> elements;              // element declarations
  Table<std::string, std::vector<ATTDEF>> attlists;   // attribute lists per element
  EntityTable genents;                                // general entities
  EntityTable parments;                               // parameter entities
  std::vector<std::string> notations;                 // most recent first
  std::string dtdname;                                // always empty
};

// A function from a DTD record to a DTD record: one declaration's effect.
using DTDUpdate = std::function<DTD(DTD)>;

// No declarations; genents holds the predefined entities.
DTD emptyDTD();

// One ELEMTYPE per name (a known name keeps its place, gets the new value).
DTD declareElements(const std::vector<std::string>& names, std::pair<bool, bool> omissibility,
                    const CONTYPE& content,
                    const std::pair<std::vector<std::string>, std::vector<std::string>>& exceptions, DTD dtd);
// The definitions under each name, replacing an earlier list whole.
DTD declareAttlist(const std::vector<std::string>& names, const std::vector<ATTDEF>& defs, DTD dtd);
// The first declaration of a name stays in force.
DTD declareGeneralEntity(const std::string& name, EntityText text, DTD dtd);
DTD declareParameterEntity(const std::string& name, EntityText text, DTD dtd);
// The name in front of the notations; the identifier is not stored.
DTD declareNotation(const std::string& name, const ExternalId& id, DTD dtd);

// Text forms (one-line debugging texts; see DTD.cpp for the rules).
void showsPrec(std::string& out, int prec, const PrimitiveToken& t);
void showsPrec(std::string& out, int prec, const ContentModel& c);
void showsPrec(std::string& out, int prec, const CONTYPE& c);
void showsPrec(std::string& out, int prec, const ATT_TYPE& t);
void showsPrec(std::string& out, int prec, const ATT_DV& d);
void showsPrec(std::string& out, int prec, const EntityText& e);
void showsPrec(std::string& out, int prec, const ATTDEF& a);
void showsPrec(std::string& out, int prec, const ELEMTYPE& e);
void showsPrec(std::string& out, int prec, const DTD& d);
// The text at precedence 0.
template <class T>
std::string showDTDValue(const T& v) {
  std::string out;
  showsPrec(out, 0, v);
  return out;
}
// "[x1,x2,...]" at precedence 0.
template <class T>
std::string showDTDList(const std::vector<T>& vs) {
  std::string out = "[";
  for (std::size_t i = 0; i < vs.size(); ++i) {
    if (i) out.push_back(',');
    showsPrec(out, 0, vs[i]);
  }
  return out + "]";
}

// The text of a content model over any leaf type, given its leaf form.
template <class T, class ShowLeaf>
void showContentModel(std::string& out, const CE<T>& c, ShowLeaf showLeaf) {
  using K = typename CE<T>::Kind;
  switch (c.kind) {
    case K::Prim: showLeaf(out, *c.prim); return;
    case K::Rep: showContentModel(out, c.members[0], showLeaf); out.push_back('*'); return;
    case K::Opt: showContentModel(out, c.members[0], showLeaf); out.push_back('?'); return;
    case K::Plus: showContentModel(out, c.members[0], showLeaf); out.push_back('+'); return;
    default: break;
  }
  const char* conn = c.kind == K::Seq ? ", " : c.kind == K::Or ? " | " : " & ";
  out.push_back('(');
  if (c.members.empty()) out += "-- ERROR: empty model group! --";
  for (std::size_t i = 0; i < c.members.size(); ++i) {
    if (i) out += conn;
    showContentModel(out, c.members[i], showLeaf);
  }
  out.push_back(')');
}

}  // namespace vorn::xml

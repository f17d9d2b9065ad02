// The tag class table and the synonym lists built from it.
// Tests: tests/index/ClassTableTest.cpp
#include "index/ClassTable.hpp"

#include <algorithm>
#include <unordered_map>

#include "platform/FatalError.hpp"

namespace vorn::index {
namespace {

// Classes by number; the code of a class is the decimal text of its number.
// A class holds one or two labels (an English name and its Italian one).
constexpr const char* kClasses[84][2] = {
    {"site", "sito"},                        // 1
    {"regioni", "regions"},                  // 2
    {"africa", nullptr},                     // 3
    {"asia", nullptr},                       // 4
    {"australia", nullptr},                  // 5
    {"europa", "europe"},                    // 6
    {"samerica", nullptr},                   // 7
    {"namerica", nullptr},                   // 8
    {"articolo", "item"},                    // 9
    {"location", "locazione"},               // 10
    {"quantita", "quantity"},                // 11
    {"name", "nome"},                        // 12
    {"pagamento", "payment"},                // 13
    {"description", "descrizione"},          // 14
    {"parlist", nullptr},                    // 15
    {"listitem", nullptr},                   // 16
    {"testo", "text"},                       // 17
    {"shipping", nullptr},                   // 18
    {"incategory", nullptr},                 // 19
    {"mailbox", nullptr},                    // 20
    {"mail", nullptr},                       // 21
    {"from", nullptr},                       // 22
    {"to", nullptr},                         // 23
    {"date", nullptr},                       // 24
    {"categories", nullptr},                 // 25
    {"category", nullptr},                   // 26
    {"catgraph", nullptr},                   // 27
    {"edge", nullptr},                       // 28
    {"people", "persone"},                   // 29
    {"person", "persona"},                   // 30
    {"emailaddress", "indirizzo_email"},     // 31
    {"creditcard", nullptr},                 // 32
    {"watches", nullptr},                    // 33
    {"watch", nullptr},                      // 34
    {"address", nullptr},                    // 35
    {"street", nullptr},                     // 36
    {"city", nullptr},                       // 37
    {"country", nullptr},                    // 38
    {"zipcode", nullptr},                    // 39
    {"profile", "profilo"},                  // 40
    {"interest", nullptr},                   // 41
    {"business", nullptr},                   // 42
    {"age", nullptr},                        // 43
    {"province", nullptr},                   // 44
    {"homepage", nullptr},                   // 45
    {"phone", nullptr},                      // 46
    {"education", nullptr},                  // 47
    {"gender", nullptr},                     // 48
    {"aste_aperte", "open_auctions"},        // 49
    {"asta_aperta", "open_auction"},         // 50
    {"codice", "id"},                        // 51
    {"initial", "prezzo_base"},              // 52
    {"reserve", nullptr},                    // 53
    {"bidder", "offerente"},                 // 54
    {"time", nullptr},                       // 55
    {"personref", "riferimento_persona"},    // 56
    {"increase", "incremento"},              // 57
    {"current", "prezzo_corrente"},          // 58
    {"privacy", nullptr},                    // 59
    {"itemref", "riferimento_articolo"},     // 60
    {"seller", "venditore"},                 // 61
    {"annotation", "annotazione"},           // 62
    {"author", nullptr},                     // 63
    {"happiness", nullptr},                  // 64
    {"type", nullptr},                       // 65
    {"interval", nullptr},                   // 66
    {"start", nullptr},                      // 67
    {"end", nullptr},                        // 68
    {"aste_chiuse", "closed_auctions"},      // 69
    {"asta_chiusa", "closed_auction"},       // 70
    {"acquirente", "buyer"},                 // 71
    {"prezzo", "price"},                     // 72
    {"emph", nullptr},                       // 73
    {"keyword", nullptr},                    // 74
    {"bold", nullptr},                       // 75
    {"?xml", nullptr},                       // 76
    {"version", nullptr},                    // 77
    {"standalone", nullptr},                 // 78
    {"disponibilita", "income"},             // 79
    {"status", nullptr},                     // 80
    {"amount", nullptr},                     // 81
    {"featured", nullptr},                   // 82
    {"0000", nullptr},                       // 83
    {"Empty Result", nullptr},               // 84
};

// One lookup result: the class code and, for a two-label class, a pointer to the other label's
// string inside Table::labels.
struct Row {
  ClassCode code;
  const std::string* other = nullptr;  // the other label of the class, if any
};

// Built once: labels is filled and sorted before any view or pointer into it is taken, and it is
// not changed afterwards, so the keys of rows and the other pointers stay valid.
struct Table {
  std::vector<std::string> labels;  // ascending character-code order
  std::vector<ClassCode> codes;     // one per class number - 1
  std::unordered_map<std::string_view, Row> rows;

  Table() {
    // 114 is the number of non-null labels in kClasses.
    labels.reserve(114);
    for (int i = 0; i < 84; ++i) {
      // codes[i] is the text of i + 1, from "1" to "84".
      codes.push_back(std::to_string(i + 1));
      for (const char* l : kClasses[i])
        if (l) labels.emplace_back(l);
    }
    // std::string compares by character code, so labels that start with '?' or an upper-case
    // letter, such as "?xml" and "Empty Result", sort before every lower-case label.
    std::sort(labels.begin(), labels.end());
    // Finds a label's own stored copy; every label was added above, so lower_bound lands on an
    // equal string.
    auto at = [&](const char* l) -> const std::string& {
      return *std::lower_bound(labels.begin(), labels.end(), std::string_view(l));
    };
    for (int i = 0; i < 84; ++i) {
      const char* a = kClasses[i][0];
      const char* b = kClasses[i][1];
      // A class is stored under each of its labels, and each row points at the other label.
      // Example: class 6 gives "europa" → {"6", "europe"} and "europe" → {"6", "europa"}; a
      // one-label class such as "asia" gets a null other. emplace never replaces an entry, so a
      // label listed in two classes would keep the first class.
      rows.emplace(std::string_view(at(a)), Row{codes[i], b ? &at(b) : nullptr});
      if (b) rows.emplace(std::string_view(at(b)), Row{codes[i], &at(a)});
    }
  }
};

// A function-local static, built once on first use, even when several threads call it.
const Table& table() {
  static const Table t;
  return t;
}

}  // namespace

// The pointer refers into the static table and stays valid for the rest of the run.
const ClassCode* findClassName(std::string_view label) {
  const auto& rows = table().rows;
  auto it = rows.find(label);
  return it == rows.end() ? nullptr : &it->second.code;
}

// The same lookup, except that a label outside the vocabulary throws FatalError instead of giving
// nullptr.
const ClassCode& className(std::string_view label) {
  if (const ClassCode* c = findClassName(label)) return *c;
  throw FatalError::unhandled("./MyParser:(334,0)-(447,30)|function className");
}

const std::string* otherLabelOfClass(std::string_view label) {
  const auto& rows = table().rows;
  auto it = rows.find(label);
  return it == rows.end() ? nullptr : it->second.other;
}

// The sorted labels, with each label once.
const std::vector<std::string>& vocabulary() { return table().labels; }

}  // namespace vorn::index

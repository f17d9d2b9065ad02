// The DTD model: entity tables with the five predefined entities, and (with
// the declaration parser) element types, attribute lists and notations.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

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

}  // namespace vorn::xml

// The DTD model and the entity tables. Tests: tests/xml/DTDTest.cpp
#include "xml/DTD.hpp"

namespace vorn::xml {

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

const std::string* findInternalEntity(const EntityTable& table, std::string_view name) {
  const auto i = table.find(std::string(name));
  if (!i) return nullptr;
  const auto* in = std::get_if<EN_INTERNAL>(&table.pairs()[*i].second);
  return in ? &in->text : nullptr;
}

std::optional<std::string> expandInternalEntity(const EntityTable& table, std::string_view name) {
  if (const std::string* t = findInternalEntity(table, name)) return *t;
  return std::nullopt;
}

}  // namespace vorn::xml

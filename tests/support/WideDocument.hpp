// A generated wide document: `persons` person elements side by side under
// one people element, with varied content (some without a phone, an
// address or a profile; names of several initials; now and then a text
// holding a "^"), so that every query class has answers and non-answers
// among thousands of siblings. The same count always gives the same text.
#pragma once

#include <cstddef>
#include <string>

namespace vorn::testsupport {

inline std::string wideDocument(int persons) {
  static const char* const first[] = {"Mario", "Anna", "Marta", "Kenji", "Luca", "Mei", "Otto", "Zoe^Ann"};
  static const char* const last[] = {"Rossi", "Sato", "Bauer", "Moreau", "Costa", "Lind"};
  static const char* const cities[] = {"Rome", "Kyoto", "Berlin", "Lyon"};
  std::string d = "<?xml version=\"1.0\" standalone=\"yes\"?>\n<site>\n<people>\n";
  d.reserve(static_cast<std::size_t>(persons) * 260 + 64);
  for (int i = 0; i < persons; ++i) {
    const std::string n = std::to_string(i);
    d += "<person id=\"person" + n + "\">\n";
    d += "<name>" + std::string(first[i % 8]) + " " + last[(i / 8) % 6] + "</name>\n";
    d += "<emailaddress>mailto:" + std::string(last[(i / 8) % 6]) + n + "@example.org</emailaddress>\n";
    if (i % 3 != 0) d += "<phone>+39 06 " + std::to_string(100000 + i * 7) + "</phone>\n";
    if (i % 4 != 1)
      d += "<address>\n<street>" + std::to_string(i % 97 + 1) + " Main St</street>\n<city>" +
           cities[i % 4] + "</city>\n<zipcode>" + std::to_string(10000 + i % 500) + "</zipcode>\n</address>\n";
    if (i % 5 == 2) d += "<homepage>http://www.example.org/~p" + n + "</homepage>\n";
    if (i % 2 == 0)
      d += "<profile income=\"" + std::to_string(20000 + (i * 37) % 50000) + ".00\">\n<interest category=\"category" +
           std::to_string(i % 11) + "\"/>\n<age>" + std::to_string(18 + (i * 13) % 60) + "</age>\n</profile>\n";
    if (i % 7 == 3) d += "<watches>\n<watch open_auction=\"open_auction" + std::to_string(i % 13) + "\"/>\n</watches>\n";
    d += "</person>\n";
  }
  d += "</people>\n</site>\n";
  return d;
}

}  // namespace vorn::testsupport

// Fuzz harness: the regular-expression text syntax, search and substitution.
// Input: one byte of flag bits, then the pattern up to the first line feed,
// the substitution template up to the next, and the searched text after it.
// A FatalError is an expected outcome.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FatalError.hpp"
#include "regexp/Regexp.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using vorn::regexp::MatcherFlag;
  if (size == 0) return 0;
  const unsigned bits = data[0];
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  auto cut = [&rest]() {
    const std::size_t nl = rest.find('\n');
    std::string_view head = rest.substr(0, nl);
    rest = nl == std::string_view::npos ? std::string_view{} : rest.substr(nl + 1);
    return head;
  };
  const std::string_view pattern = cut();
  const std::string_view templ = cut();
  const std::string_view text = rest;

  std::vector<MatcherFlag> flags;
  static constexpr MatcherFlag kAll[] = {MatcherFlag::Global_Match, MatcherFlag::Case_Insensitive,
                                         MatcherFlag::Case_Sensitive, MatcherFlag::Single_Line,
                                         MatcherFlag::Multi_Line, MatcherFlag::Default_Line};
  for (unsigned i = 0; i < 6; ++i)
    if (bits & (1U << i)) flags.push_back(kAll[i]);

  try {
    auto r = vorn::regexp::searchS(pattern, flags, text);
    (void)vorn::regexp::wholeMatch(r);
    (void)vorn::regexp::beforeMatch(r);
    (void)vorn::regexp::afterMatch(r);
    (void)vorn::regexp::allSubexps(r);
  } catch (const vorn::FatalError&) {
  }
  try {
    (void)vorn::regexp::substS(pattern, templ, flags, text);
  } catch (const vorn::FatalError&) {
  }
  return 0;
}

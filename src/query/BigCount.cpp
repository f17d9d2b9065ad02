// Unsigned integers of any size. Tests: tests/query/BigCountTest.cpp
#include "query/BigCount.hpp"

#include <utility>

namespace vorn::query {

// Splits n into 32-bit limbs, the low one first. Zero gives no limbs at all, which is the empty
// form that isZero tests.
BigCount::BigCount(std::uint64_t n) {
  while (n != 0) {
    limbs_.push_back(static_cast<std::uint32_t>(n));
    n >>= 32;
  }
}

BigCount& BigCount::operator+=(const BigCount& other) {
  // Widens to the longer operand so the sum fits. A carry out of the top limb is pushed as a new
  // limb below.
  if (limbs_.size() < other.limbs_.size()) limbs_.resize(other.limbs_.size(), 0);
  std::uint64_t carry = 0;
  for (std::size_t i = 0; i < limbs_.size(); ++i) {
    const std::uint64_t o = i < other.limbs_.size() ? other.limbs_[i] : 0;
    // Once past the other operand's limbs with no carry left, the remaining limbs cannot change,
    // so the loop stops early.
    if (o == 0 && carry == 0 && i >= other.limbs_.size()) break;
    const std::uint64_t s = std::uint64_t{limbs_[i]} + o + carry;
    limbs_[i] = static_cast<std::uint32_t>(s);
    carry = s >> 32;
  }
  if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
  return *this;
}

BigCount& BigCount::operator*=(std::uint64_t factor) {
  // A zero product is the empty limb vector. This keeps the rule that there is no zero limb at the
  // top.
  if (factor == 0 || limbs_.empty()) {
    limbs_.clear();
    return *this;
  }
  // Two 32-bit halves of the factor, so that no partial product overflows.
  const std::uint64_t lo = factor & 0xFFFFFFFFu;
  const std::uint64_t hi = factor >> 32;
  // A product of n limbs and a 64-bit factor needs at most n + 2 limbs.
  std::vector<std::uint32_t> out(limbs_.size() + 2, 0);
  // Adds a 64-bit value at limb position `at` and ripples the carry upward. Each limb-by-half
  // product is at most (2^32-1)^2, so it fits in 64 bits.
  auto addAt = [&out](std::size_t at, std::uint64_t value) {
    for (; value != 0; ++at) {
      const std::uint64_t s = std::uint64_t{out[at]} + (value & 0xFFFFFFFFu);
      out[at] = static_cast<std::uint32_t>(s);
      value = (value >> 32) + (s >> 32);
    }
  };
  for (std::size_t i = 0; i < limbs_.size(); ++i) {
    // The high half of the factor stands for hi * 2^32, so its partial product lands one limb
    // higher, at i + 1.
    addAt(i, limbs_[i] * lo);
    if (hi != 0) addAt(i + 1, limbs_[i] * hi);
  }
  while (!out.empty() && out.back() == 0) out.pop_back();
  limbs_ = std::move(out);
  return *this;
}

BigCount& BigCount::operator*=(const BigCount& factor) {
  // A factor of up to two limbs fits in 64 bits. Its limbs are folded in from the top one down,
  // and the word overload does the work.
  if (factor.limbs_.size() <= 2) {
    std::uint64_t f = 0;
    for (std::size_t i = factor.limbs_.size(); i-- > 0;) f = (f << 32) | factor.limbs_[i];
    return *this *= f;
  }
  // Schoolbook, one 32-bit limb of the factor at a time.
  std::vector<std::uint32_t> out(limbs_.size() + factor.limbs_.size(), 0);
  for (std::size_t j = 0; j < factor.limbs_.size(); ++j) {
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
      // The largest possible sum, (2^32-1)^2 + 2(2^32-1), equals 2^64-1, so s never overflows.
      const std::uint64_t s = std::uint64_t{limbs_[i]} * factor.limbs_[j] + out[i + j] + carry;
      out[i + j] = static_cast<std::uint32_t>(s);
      carry = s >> 32;
    }
    // Ripples the row's last carry into the higher limbs of out.
    for (std::size_t at = j + limbs_.size(); carry != 0; ++at) {
      const std::uint64_t s = std::uint64_t{out[at]} + carry;
      out[at] = static_cast<std::uint32_t>(s);
      carry = s >> 32;
    }
  }
  while (!out.empty() && out.back() == 0) out.pop_back();
  limbs_ = std::move(out);
  return *this;
}

std::string BigCount::decimal() const {
  if (limbs_.empty()) return "0";
  // Divided by 10^9 in turn: each remainder gives nine digits, last ones first.
  std::vector<std::uint32_t> n = limbs_;
  std::vector<std::uint32_t> groups;
  while (!n.empty()) {
    std::uint64_t rem = 0;
    for (std::size_t i = n.size(); i-- > 0;) {
      // Long division from the top limb down. rem stays below 10^9, so (rem << 32) | n[i] stays
      // below 10^9 * 2^32, which fits in 64 bits.
      const std::uint64_t cur = (rem << 32) | n[i];
      n[i] = static_cast<std::uint32_t>(cur / 1000000000u);
      rem = cur % 1000000000u;
    }
    groups.push_back(static_cast<std::uint32_t>(rem));
    while (!n.empty() && n.back() == 0) n.pop_back();
  }
  // Only the highest group is printed without padding; every lower group is padded to nine digits.
  // Example: 10^9 gives the groups {0, 1}, printed as "1" followed by "000000000".
  std::string out = std::to_string(groups.back());
  for (std::size_t i = groups.size() - 1; i-- > 0;) {
    const std::string g = std::to_string(groups[i]);
    out.append(9 - g.size(), '0').append(g);
  }
  return out;
}

}  // namespace vorn::query

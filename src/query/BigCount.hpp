// Counts of answers that no machine word holds: all-mode ties multiply the
// answers of a root's members, so 41 members of three tied answers each give
// 3^41 answers. A count is made from products and sums of list sizes and is
// read once, in decimal.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace vorn::query {

// An unsigned integer of any size.
class BigCount {
 public:
  BigCount() = default;
  BigCount(std::uint64_t n);  // NOLINT: a count is made from a size wherever one is expected

  bool isZero() const { return limbs_.empty(); }

  BigCount& operator+=(const BigCount& other);
  // Multiplies by a machine-word factor.
  BigCount& operator*=(std::uint64_t factor);
  // Multiplies by a factor of any size.
  BigCount& operator*=(const BigCount& factor);

  // Decimal digits, no sign, no leading zero ("0" for zero).
  std::string decimal() const;

  friend bool operator==(const BigCount&, const BigCount&) = default;
  friend std::ostream& operator<<(std::ostream& out, const BigCount& n) { return out << n.decimal(); }

 private:
  std::vector<std::uint32_t> limbs_;  // base 2^32, least significant first, no zero at the top
};

}  // namespace vorn::query

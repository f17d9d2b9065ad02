// Counts of any size: products of list sizes and sums of them, in decimal.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "query/BigCount.hpp"

namespace vorn::query {
namespace {

BigCount power(std::uint64_t base, int exponent) {
  BigCount n(1);
  for (int i = 0; i < exponent; ++i) n *= base;
  return n;
}

TEST(BigCount, ProductsInDecimal) {
  struct Case {
    BigCount value;
    std::string decimal;
  };
  const std::vector<Case> cases = {
      {BigCount(), "0"},
      {BigCount(7), "7"},
      {BigCount(999999999), "999999999"},
      {BigCount(1000000000), "1000000000"},
      {BigCount(1000000001), "1000000001"},
      {power(3, 19), "1162261467"},
      {power(2, 32), "4294967296"},
      {BigCount(UINT64_MAX), "18446744073709551615"},
      {power(2, 64), "18446744073709551616"},
      {power(3, 41), "36472996377170786403"},
      {power(10, 27), "1000000000000000000000000000"},
      // A factor beyond 32 bits multiplies through both of its halves.
      {power(UINT64_MAX, 2), "340282366920938463426481119284349108225"},
      {power(3, 5) *= 0, "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.value.decimal(), c.decimal);
}

TEST(BigCount, SumsCarryAcrossWords) {
  BigCount n(UINT64_MAX);
  n += BigCount(1);
  EXPECT_EQ(n, power(2, 64));
  BigCount small(5);
  small += power(10, 20);
  EXPECT_EQ(small.decimal(), "100000000000000000005");
  BigCount zero;
  zero += BigCount();
  EXPECT_TRUE(zero.isZero());
  // Adding a longer number to a shorter one, and the same number to itself.
  BigCount a(1);
  a += power(2, 96);
  a += a;
  EXPECT_EQ(a.decimal(), "158456325028528675187087900674");
}

}  // namespace
}  // namespace vorn::query

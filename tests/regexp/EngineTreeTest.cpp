// Syntax tree constructors, predicates and folds.
#include <gtest/gtest.h>

#include "regexp/AbsTreeDefs.hpp"
#include "regexp/Regexp.hpp"

using namespace vorn::regexp;

TEST(EngineTree, EndIsShared) {
  EXPECT_EQ(mkEnd<char32_t>().nodePtr(), mkEnd<char32_t>().nodePtr());
}

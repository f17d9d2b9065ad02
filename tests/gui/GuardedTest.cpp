/*
 * Tests guarded, which runs a body and returns true when the body ends normally and false when it
 * throws. Each exception becomes exactly one warning over the given window through Services::warn,
 * with trailing line feeds removed from its text.
 */
#include "gui/Guarded.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "gui/FakeServices.hpp"

namespace vorn::gui {
namespace {

using testing::FakeServices;
using testing::Warning;

const int ownerTag = 0;
const WindowHandle owner = &ownerTag;

TEST(Guarded, BodyThatEndsNormallyWarnsNothing) {
  FakeServices services;
  int ran = 0;
  EXPECT_TRUE(guarded(services, owner, [&] { ++ran; }));
  EXPECT_EQ(ran, 1);
  EXPECT_TRUE(services.warnings.empty());
}

TEST(Guarded, FatalErrorBecomesOneWarningOverItsWindow) {
  FakeServices services;
  EXPECT_FALSE(guarded(services, owner, [] { throw FatalError("cannot read 'x.xml': No such file or directory"); }));
  ASSERT_EQ(services.warnings.size(), 1u);
  EXPECT_EQ(services.warnings[0], (Warning{owner, "cannot read 'x.xml': No such file or directory"}));
}

TEST(Guarded, UnhandledCaseReportLosesItsFinalLineFeeds) {
  FakeServices services;
  // The expected message shows that FatalError::unhandled expands a "location|function" report
  // into the non-exhaustive-patterns wording, with no line feed left at the end.
  guarded(services, owner, [] { throw FatalError::unhandled("./Embedding:(40,0)-(41,71)|function setLabel"); });
  ASSERT_EQ(services.warnings.size(), 1u);
  EXPECT_EQ(services.warnings[0].message,
            "./Embedding:(40,0)-(41,71): Non-exhaustive patterns in function setLabel");
}

TEST(Guarded, OtherExceptionsAreWarnedToo) {
  FakeServices services;
  // Any std::exception is caught too, and its trailing "\n" is stripped from the warning.
  guarded(services, owner, [] { throw std::runtime_error("out of memory\n"); });
  ASSERT_EQ(services.warnings.size(), 1u);
  EXPECT_EQ(services.warnings[0].message, "out of memory");
}

}  // namespace
}  // namespace vorn::gui

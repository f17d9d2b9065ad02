// Releasing a tree allocates nothing, so a run that has exhausted memory can
// still unwind through its trees to the clean "out of memory" end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <new>
#include <string>
#include <vector>

#include "support/TreeDepth.hpp"
#include "xml/XML.hpp"

namespace {

thread_local bool counting = false;
thread_local std::size_t allocations = 0;

}  // namespace

// The replaced operators pair malloc with free; GCC cannot see that the
// operator new it checks against is this one.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  if (counting) ++allocations;
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace vorn::xml {
namespace {

std::size_t allocationsWhile(const std::function<void()>& f) {
  allocations = 0;
  counting = true;
  f();
  counting = false;
  return allocations;
}

TEST(TreeRelease, DeepWideAndSharedTreesAllocateNothing) {
  // A chain 200,000 deep, whose nodes also have leaves beside the chain.
  Tree deep = txTree("leaf");
  for (int i = 0; i < 200000; ++i) deep = elTree("a", {txTree("x"), deep, txTree("y")});
  // A million siblings, each over a small subtree.
  std::vector<Tree> kids;
  kids.reserve(1000000);
  for (int i = 0; i < 1000000; ++i) kids.push_back(elTree("b", {txTree("t")}));
  Tree wide = elTree("w", std::move(kids));
  // Subtrees shared with a tree that lives on.
  Tree keeper = elTree("k", {wide.children()[7], deep.children()[1]});
  std::optional<Tree> sharing = elTree("s", {wide, deep});
  wide = txTree("gone");
  deep = txTree("gone");
  EXPECT_EQ(allocationsWhile([&] { sharing.reset(); }), 0u);
  // What the kept tree shares is still whole.
  EXPECT_EQ(show(keeper.children()[0]), show(elTree("b", {txTree("t")})));
  EXPECT_EQ(testsupport::treeDepth(keeper.children()[1]), 200000u);
  std::optional<Tree> last = std::move(keeper);
  EXPECT_EQ(allocationsWhile([&] { last.reset(); }), 0u);
}

}  // namespace
}  // namespace vorn::xml

// A run that cannot get memory ends cleanly, wherever the first allocation
// fails: the error unwinds through every tree, stream and lazy value to the
// console program's "out of memory" line and status 1, never to
// std::terminate or a crash. The allocations are counted and the n-th made
// to fail, over many n across whole runs of several query kinds.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <string>

#include "language/Filter.hpp"
#include "platform/ProcessEntry.hpp"
#include "support/WideDocument.hpp"

namespace {

// Allocations still allowed; below zero, no limit.
thread_local long long allowed = -1;
thread_local long long made = 0;

}  // namespace

// The replaced operators pair malloc with free; GCC cannot see that the
// operator new it checks against is this one.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
// Every unaligned form is replaced, so that no block is taken by one
// allocator and given back to another.
void* operator new(std::size_t n) {
  if (allowed == 0) throw std::bad_alloc();
  if (allowed > 0) --allowed;
  ++made;
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return operator new(n);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace vorn::language {
namespace {

namespace fs = std::filesystem;

// Standard output as the program has it: writing needs no memory of the
// heap (a string stream's growth would fail inside the stream, which only
// marks itself bad).
struct Discard : std::streambuf {
  int overflow(int c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

struct Kind {
  const char* head;        // the keyword and the pattern
  const char* tail;  // the conditions, if any, and the filter type
};

class OutOfMemory : public ::testing::TestWithParam<Kind> {
 protected:
  static void SetUpTestSuite() {
    path_ = fs::temp_directory_path() / ("vorn_oom_" + std::to_string(getpid()) + ".xml");
    std::ofstream(path_, std::ios::binary) << testsupport::wideDocument(40);
  }
  static void TearDownTestSuite() { fs::remove(path_); }

  static std::string query() {
    return std::string("\n") + GetParam().head + " in file '" + path_.string() + "'" + GetParam().tail;
  }

  // The console program's run with at most `limit` allocations (none: no
  // limit): its status and error output.
  static int run(long long limit, std::string& error) {
    const std::string text = query();
    std::ostringstream err;
    const int status = platform::runProcess("vorn-query", [&] {
      struct Lift {
        ~Lift() { allowed = -1; }  // the report itself needs memory
      } lift;
      allowed = limit;
      made = 0;
      Discard sink;
      std::ostream out(&sink);
      return filterXML(text, out) ? 0 : 1;
    }, err);
    error = err.str();
    return status;
  }

  static fs::path path_;
};
fs::path OutOfMemory::path_;

TEST_P(OutOfMemory, EveryFailedAllocationEndsWithTheMessage) {
  std::string error;
  ASSERT_EQ(run(-1, error), 0) << error;
  // Counted on a second run: the first also fills the process's caches.
  ASSERT_EQ(run(-1, error), 0) << error;
  const long long total = made;
  ASSERT_GT(total, 100);
  // Every one of the first allocations, then evenly spread ones.
  for (long long n = 0; n < total; n += n < 200 ? 1 : total / 300 + 1) {
    const int status = run(n, error);
    ASSERT_EQ(status, 1) << "allocation " << n << " of " << total << ": " << error;
    ASSERT_EQ(error, "vorn-query: out of memory\n") << "allocation " << n << " of " << total;
  }
}

INSTANTIATE_TEST_SUITE_P(
    QueryKinds, OutOfMemory,
    ::testing::Values(Kind{"filterAllBest person(name())", " (P)"},
                      Kind{"filterAllBest and(person(name()), person(emailaddress()))", " (P)"},
                      Kind{"filterAllBest or(person(phone()), name())", " (P)"},
                      Kind{"filterAllBest person(phone())", " (N)"},
                      Kind{"filterOneBest person(name(X))", " where &X match A.*& (P)"},
                      Kind{"filterAllBest person(name(X), emailaddress(Y))", " where &X = Y& (P)"}));

}  // namespace
}  // namespace vorn::language

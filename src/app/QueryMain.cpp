// vorn-query: runs one query text with the console runner and writes the
// result text and the elapsed time (tests: tests/app/QueryMainTest.cpp).
//
//   vorn-query "filterAllBest item(name()) in file 'auction.xml'"
//   vorn-query - < queries.txt        (the query text from standard input)
//
// Exit status: 0 for a result (an empty one included), 1 for a query that
// does not parse or an error that ends the run (a file that cannot be read,
// a failed write of the result), 2 for wrong arguments. A run that left
// answers out because their cost reached the limit (documents nested deeper
// than about 500 levels) says so once on the error output, after the result.
#include <csignal>
#include <iostream>
#include <string>
#include <string_view>

#include "language/Filter.hpp"
#include "platform/File.hpp"
#include "platform/ProcessEntry.hpp"
#include "query/Embedding.hpp"

int main(int argc, char** argv) {
  // A reader that goes away (a closed pipe) makes the write fail with an
  // error that is reported, instead of a signal ending the program silently.
  std::signal(SIGPIPE, SIG_IGN);
  // One run, then the process ends: its answers' small allocations get large
  // pages, which on a large document saves a quarter of the run.
  vorn::platform::reserveLargeHeap(std::size_t{1} << 30);
  return vorn::platform::runProcess(argv[0], [&]() -> int {
    if (argc != 2) {
      std::cerr << "usage: vorn-query QUERY-TEXT\n"
                   "       vorn-query -        (reads the query text from standard input)\n";
      return 2;
    }
    const std::string text =
        std::string_view(argv[1]) == "-" ? vorn::platform::readStandardInput() : std::string(argv[1]);
    vorn::platform::StandardOutput out;
    vorn::query::clearCostLimitReached();
    const bool parsed = vorn::language::filterXML(text, out.stream());
    out.finish();
    // Answers below the depth the cost limit allows are dropped by the
    // engine's rules; say so, once, without changing the result or status.
    if (vorn::query::costLimitReached()) {
      std::string_view name = argv[0] ? argv[0] : "vorn-query";
      if (const auto slash = name.rfind('/'); slash != std::string_view::npos) name.remove_prefix(slash + 1);
      std::cerr << name << ": answers deeper than about 500 levels were left out\n";
    }
    return parsed ? 0 : 1;
  });
}

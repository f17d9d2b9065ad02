// vorn-query: runs one query text with the console runner and writes the
// result text and the elapsed time (tests: tests/app/QueryMainTest.cpp).
//
//   vorn-query "filterAllBest item(name()) in file 'auction.xml'"
//   vorn-query - < queries.txt        (the query text from standard input)
//
// Exit status: 0 for a result (an empty one included), 1 for a query that
// does not parse or an error that ends the run (a file that cannot be read,
// a failed write of the result), 2 for wrong arguments.
#include <csignal>
#include <iostream>
#include <string>
#include <string_view>

#include "language/Filter.hpp"
#include "platform/File.hpp"
#include "platform/ProcessEntry.hpp"

int main(int argc, char** argv) {
  // A reader that goes away (a closed pipe) makes the write fail with an
  // error that is reported, instead of a signal ending the program silently.
  std::signal(SIGPIPE, SIG_IGN);
  return vorn::platform::runProcess(argv[0], [&]() -> int {
    if (argc != 2) {
      std::cerr << "usage: vorn-query QUERY-TEXT\n"
                   "       vorn-query -        (reads the query text from standard input)\n";
      return 2;
    }
    const std::string text =
        std::string_view(argv[1]) == "-" ? vorn::platform::readStandardInput() : std::string(argv[1]);
    vorn::platform::StandardOutput out;
    const bool parsed = vorn::language::filterXML(text, out.stream());
    out.finish();
    return parsed ? 0 : 1;
  });
}

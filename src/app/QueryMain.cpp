// vorn-query: runs one query text with the console runner and writes the
// result text and the elapsed time (tests: tests/app/QueryMainTest.cpp).
//
//   vorn-query "filterAllBest item(name()) in file 'auction.xml'"
//   vorn-query - < queries.txt        (the query text from standard input)
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>

#include "language/Filter.hpp"
#include "platform/ProcessEntry.hpp"

int main(int argc, char** argv) {
  return vorn::platform::runProcess(argv[0], [&]() -> int {
    if (argc != 2) {
      std::cerr << "usage: vorn-query QUERY-TEXT\n"
                   "       vorn-query -        (reads the query text from standard input)\n";
      return 2;
    }
    std::string text;
    if (std::string_view(argv[1]) == "-") {
      text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    } else {
      text = argv[1];
    }
    vorn::language::filterXML(text);
    std::cout.flush();
    return 0;
  });
}

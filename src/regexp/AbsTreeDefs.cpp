// Syntax tree helpers; the tree is templated in AbsTreeDefs.hpp.
// Tests: tests/regexp/EngineTreeTest.cpp.
#include "regexp/AbsTreeDefs.hpp"

#include <string>

namespace vorn::regexp::detail {

void wrongKind(const char* operation) {
  throw FatalError::unhandled(std::string("AbsTreeDefs.") + operation + "|function " + operation);
}

}  // namespace vorn::regexp::detail

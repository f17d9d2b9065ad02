// Per-node construction steps are templated in MakeNFANode.hpp.
// Tests: tests/regexp/EngineAutomatonTest.cpp.
#include "regexp/MakeNFANode.hpp"

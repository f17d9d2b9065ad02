// The pattern model behind the window's Build tab: growing the pattern
// insertion by insertion, writing it in the query notation, composing the
// query record, and collecting a document's tag list. Pure, apart from the
// file read of `extractTags`; no toolkit needed.
#pragma once

#include "pattern/PatternText.hpp"
#include "pattern/PatternTree.hpp"
#include "pattern/QueryText.hpp"
#include "pattern/TagList.hpp"

// The document tag list: the distinct element and attribute names of an XML
// file, offered by the node dialogs as the tags that may be inserted.
//
//   extractTags("doc.xml")   // <a x="1"><b/>text<b y="2"/></a>  ->  a, b, x, y
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vorn::pattern {

// The names of every element and attribute of the document at `path`, each
// once, in ascending order by code point; the file is taken as a run takes
// it (a UTF-8 byte order mark skipped, UTF-16 and UTF-32 refused with the
// run's FatalError). Names after the first construct the event parser
// cannot read are not seen. Throws readTextFile's FatalError when the file
// cannot be read, and
// FatalError("<path>: not a supported document (<what>)") for a document
// that holds, after its prolog, a processing instruction, an entity
// reference or a comment (<what> names it), or whose prolog does not parse
// (<what> is the parser's message).
std::vector<std::string> extractTags(const std::string& path);

// The same for a document text already read (as readTextFile gives it);
// `path` only names the document in the error.
std::vector<std::string> extractTagsFromText(const std::string& path, std::string_view fileText);

}  // namespace vorn::pattern

// Platform file access: whole-file reads and appends.
#pragma once

#include <string>
#include <string_view>

namespace vorn::platform {

// Reads a whole text file as UTF-8: CR LF becomes LF, and a byte that does
// not start a valid UTF-8 sequence is read as the character with that byte's
// code. Throws FatalError with the system's message when the file cannot be
// read ("<path>: openFile: does not exist (No such file or directory)").
std::string readTextFile(const std::string& path);

// Appends text to a file, creating it when missing; never overwrites.
// Throws FatalError with the system's message on failure.
void appendTextFile(const std::string& path, std::string_view text);

}  // namespace vorn::platform

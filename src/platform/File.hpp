// Platform file access: whole-file reads and appends, standard input read
// whole, and standard output that keeps its write failures; and the memory
// hints for the large buffers a read document fills.
#pragma once

#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace vorn::platform {

// Reads a whole text file as UTF-8: CR LF becomes LF, and a byte that does
// not start a valid UTF-8 sequence is read as the character with that byte's
// code. Throws FatalError when the file cannot be read
// ("cannot read 'x.xml': No such file or directory").
std::string readTextFile(const std::string& path);

// Asks the system to back the pages of [data, data + size) that are not yet
// touched with large pages where it can (a hint; nothing happens for small
// ranges or where large pages are off). A fresh page costs a trap on first
// touch, so a buffer of hundreds of megabytes filled once costs far less
// with 2 MB pages.
void preferLargePages(const void* data, std::size_t size);

// For a process that runs once and ends: grows the heap by `room` bytes,
// backed past its first few megabytes by large pages where the system has
// them, and keeps freed memory in the process. A run builds its answers
// from millions of small allocations, and each fresh 4 KB page of them
// costs a trap on first touch. Untouched room costs address space only;
// when the system refuses the room, the heap stays as it was. Nothing
// happens under the sanitizers, whose allocator keeps no such heap.
void reserveLargeHeap(std::size_t room);

// Gives the whole pages inside [data, data + size) back to the system; they
// read as zeros if touched again. For the unused tail of a buffer that is
// no longer written.
void releasePages(const void* data, std::size_t size);

// Reserves room for `capacity` elements in an empty vector or string and
// asks for large pages for it.
template <class Buffer>
void reserveLarge(Buffer& buffer, std::size_t capacity) {
  buffer.reserve(capacity);
  preferLargePages(buffer.data(), buffer.capacity() * sizeof(*buffer.data()));
}

// Appends text to a file, creating it when missing; never overwrites.
// Throws FatalError when the text cannot be written in full, the closing
// of the file included ("cannot append to 'r.xml': Permission denied").
void appendTextFile(const std::string& path, std::string_view text);

// The bytes of standard input up to its end, unchanged. Throws FatalError
// when it cannot be read ("cannot read standard input: Is a directory").
std::string readStandardInput();

// Standard output for a program's result. Writes go straight to the file
// descriptor through a buffer of its own; the first failure is kept and
// later output is dropped, so finish() can report it instead of the run
// ending as if all had been written.
class StandardOutput {
 public:
  StandardOutput();
  ~StandardOutput();  // flushes what is left; never throws
  StandardOutput(const StandardOutput&) = delete;
  StandardOutput& operator=(const StandardOutput&) = delete;

  std::ostream& stream();
  // Writes out what is buffered. Throws FatalError("write error: <reason>")
  // when any write failed (a full device, a closed pipe).
  void finish();

 private:
  class Buffer;  // the descriptor buffer, in File.cpp
  std::unique_ptr<Buffer> buffer_;
  std::ostream stream_;
};

}  // namespace vorn::platform

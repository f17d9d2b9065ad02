// The one exception type of the system: an error that ends the program.
#pragma once

#include <stdexcept>
#include <string>

namespace vorn {

// An error that ends the run. Library code throws it and never catches it;
// only the process entry of each program reports it (see ProcessEntry.hpp).
//
// Two shapes exist: a plain fixed message ("entity x not defined"), and an
// unhandled case, given as a location and a construct, which is reported as
// "<location>: Non-exhaustive patterns in <construct>".
class FatalError : public std::runtime_error {
 public:
  // A fixed message, reported as it stands.
  explicit FatalError(std::string message);

  // An unhandled case, from its "location|construct" text.
  static FatalError unhandled(std::string_view locationAndConstruct);

  // The text the error was raised with ("location|construct" for an
  // unhandled case, else the message).
  const std::string& text() const { return text_; }
  bool isUnhandledCase() const { return unhandled_; }
  // What the process entry writes after "<program>: ".
  std::string report() const;

 private:
  std::string text_;
  bool unhandled_ = false;
};

}  // namespace vorn

// A value computed on first use and memoised, with its failure kept for
// every later use.
#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <utility>

namespace vorn {

// Lazy<T> runs its producer at the first get(). If the producer throws, the
// same exception is thrown again at every later get(): a value whose
// computation fails keeps failing, as a deferred value does.
template <class T>
class Lazy {
 public:
  explicit Lazy(std::function<T()> producer) : producer_(std::move(producer)) {}
  static Lazy ready(T value) {
    Lazy l{nullptr};
    l.value_.emplace(std::move(value));
    return l;
  }

  const T& get() const {
    if (value_) return *value_;
    if (failure_) std::rethrow_exception(failure_);
    try {
      value_.emplace(producer_());
      producer_ = nullptr;
    } catch (...) {
      failure_ = std::current_exception();
      producer_ = nullptr;
      throw;
    }
    return *value_;
  }
  bool computed() const { return value_.has_value(); }

 private:
  mutable std::function<T()> producer_;
  mutable std::optional<T> value_;
  mutable std::exception_ptr failure_;
};

}  // namespace vorn

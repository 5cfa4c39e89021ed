#pragma once

#include <string>
#include <utility>
#include <variant>

namespace vestrand {

// The error half of a Result; `return Error{"message"};` converts into any Result<T>.
struct Error {
  std::string message;
};

// A value or an error string, passed up to the bridge, which turns the error into the page's rejection.
//
// Constructing: `return value;` or `return Error{"text"};`; Status is Result<std::monostate> and
// `return ok_status();` is its success.
// Reading: ok(), value() (only when ok), error() (only when !ok), take_value() moves the value out.
// Passing a failure on, whatever the caller's result type: `if (!r.ok()) return r.failure();`
template <class T>
class Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : v_(std::in_place_index<1>, std::move(error.message)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  const T& value() const { return std::get<0>(v_); }
  T& value() { return std::get<0>(v_); }
  T take_value() { return std::move(std::get<0>(v_)); }
  const std::string& error() const { return std::get<1>(v_); }
  Error failure() const { return Error{error()}; }

 private:
  std::variant<T, std::string> v_;
};

using Status = Result<std::monostate>;

inline Status ok_status() { return Status(std::monostate{}); }

}  // namespace vestrand

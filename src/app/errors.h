// The back end's internal error type. It never crosses the command boundary:
// handlers map it to their own failure values.
#pragma once

#include <string>
#include <system_error>
#include <utility>
#include <variant>

namespace quorvel::errors {

struct AppError {
  enum class Kind { ProjectNotFoundInDirectory, GuidesFolderDoesNotExist, UnKnown, IOError, SerialisationError };

  Kind kind;
  std::error_code io;  // set for IOError
  std::string decoder;  // set for SerialisationError

  static AppError project_not_found() { return {Kind::ProjectNotFoundInDirectory, {}, {}}; }
  static AppError guides_folder_missing() { return {Kind::GuidesFolderDoesNotExist, {}, {}}; }
  static AppError unknown() { return {Kind::UnKnown, {}, {}}; }
  static AppError io_error(std::error_code code) { return {Kind::IOError, code, {}}; }
  static AppError serialisation(std::string message) { return {Kind::SerialisationError, {}, std::move(message)}; }

  // The variant name, followed for IOError and SerialisationError by the
  // carried error in parentheses.
  std::string diagnostic() const;
};

// A value or an AppError.
template <typename T>
class Result {
 public:
  Result(T value) : state_(std::move(value)) {}
  Result(AppError error) : state_(std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  T& value() { return std::get<0>(state_); }
  const T& value() const { return std::get<0>(state_); }
  const AppError& error() const { return std::get<1>(state_); }

 private:
  std::variant<T, AppError> state_;
};

// Success without a value.
struct Done {};

}  // namespace quorvel::errors

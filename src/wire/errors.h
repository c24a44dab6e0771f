// The back end's one error convention: operations answer a Result, a value or
// an AppError (a kind, the operating system's error where there is one, and a
// sentence for the user). The router alone turns AppErrors into wire answers.
#pragma once

#include <string>
#include <system_error>
#include <utility>
#include <variant>

namespace quorvel::errors {

struct AppError {
  enum class Kind {
    ProjectNotFoundInDirectory,
    GuidesFolderDoesNotExist,
    UnKnown,
    IOError,
    SerialisationError,
    NoProject,    // the command needs an open project
    InvalidName,  // a guide name that cannot name a file inside the guides folder
    OutsideGuidesFolder,
  };

  Kind kind;
  std::error_code io;   // set for IOError
  std::string decoder;  // set for SerialisationError
  std::string message;  // what the user is told, when the operation says more than its kind

  static AppError project_not_found() { return {Kind::ProjectNotFoundInDirectory, {}, {}, {}}; }
  static AppError guides_folder_missing() { return {Kind::GuidesFolderDoesNotExist, {}, {}, {}}; }
  static AppError unknown() { return {Kind::UnKnown, {}, {}, {}}; }
  static AppError io_error(std::error_code code) { return {Kind::IOError, code, {}, {}}; }
  static AppError serialisation(std::string text) { return {Kind::SerialisationError, {}, std::move(text), {}}; }
  static AppError refused(Kind kind, std::string text) { return {kind, {}, {}, std::move(text)}; }

  // The variant name, followed for IOError and SerialisationError by the
  // carried error in parentheses.
  std::string diagnostic() const;
  // The sentence for the user: `message` when set, else the carried error.
  std::string reason() const;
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
  AppError& error() { return std::get<1>(state_); }
  const AppError& error() const { return std::get<1>(state_); }

 private:
  std::variant<T, AppError> state_;
};

// Success without a value.
struct Done {};

}  // namespace quorvel::errors

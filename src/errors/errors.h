// The back end's one error convention, the lowest layer so that every folder
// of src/ can use it:
// - An operation that can fail returns Result<T> (Result<Done> when there is
//   no value): the value, or an AppError with a kind, the operating system's
//   error where there is one, and a sentence for the user.
// - Not for answers that are simply absent: std::optional stays for optional
//   fields and for "nothing there" (no symbol at a position, no extension).
// - No failure is reported by throwing, by an error code or a bool with an
//   out-parameter. Exceptions of libraries (nlohmann::json, toml++) are caught
//   where the library is called and become an AppError; the router and the
//   programs keep one last catch for the unexpected (out of memory).
// - The command router alone turns an AppError into the wire answer; the
//   updater turns failures into its outcome, the programs into their exit text.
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
    InvalidInput,  // a value given to the operation that it cannot use (a version, a pattern, a record)
    Unavailable,   // something the operation needs is missing (a display, a parser for the file)
  };

  Kind kind;
  std::string message;  // what the user is told, when the operation says more than its kind

  // The only ways to make one, so that each kind carries what it should:
  // IOError the operating system's error, SerialisationError the decoder's
  // text, the other kinds nothing.
  static AppError project_not_found() { return {Kind::ProjectNotFoundInDirectory, {}}; }
  static AppError guides_folder_missing() { return {Kind::GuidesFolderDoesNotExist, {}}; }
  static AppError unknown() { return {Kind::UnKnown, {}}; }
  static AppError io_error(std::error_code code) { return {Kind::IOError, code}; }
  static AppError serialisation(std::string text) { return {Kind::SerialisationError, std::move(text)}; }
  // A kind that carries nothing, with the sentence for the user.
  static AppError refused(Kind kind, std::string text) {
    AppError error{kind, {}};
    error.message = std::move(text);
    return error;
  }
  static AppError invalid_input(std::string text) { return refused(Kind::InvalidInput, std::move(text)); }

  // The operating system's error of an IOError; no error for other kinds.
  std::error_code io() const;
  // The decoder's text of a SerialisationError; empty for other kinds.
  std::string decoder() const;

  // The variant name, followed for IOError and SerialisationError by the
  // carried error in parentheses.
  std::string diagnostic() const;
  // The sentence for the user: `message` when set, else the carried error.
  std::string reason() const;

 private:
  AppError(Kind k, std::variant<std::monostate, std::error_code, std::string> carried)
      : kind(k), carried_(std::move(carried)) {}

  std::variant<std::monostate, std::error_code, std::string> carried_;
};

// A value or an AppError, used like std::expected<T, AppError>: true, and
// dereferenced, when it holds the value.
template <typename T>
class Result {
 public:
  Result(T value) : state_(std::move(value)) {}
  Result(AppError error) : state_(std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() { return std::get<0>(state_); }
  const T& value() const { return std::get<0>(state_); }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  AppError& error() { return std::get<1>(state_); }
  const AppError& error() const { return std::get<1>(state_); }

 private:
  std::variant<T, AppError> state_;
};

// Success without a value.
struct Done {};

}  // namespace quorvel::errors

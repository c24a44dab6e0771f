// Diagnostic and user-facing texts of AppError.

#include "errors/errors.h"

namespace quorvel::errors {

std::error_code AppError::io() const {
  // get_if gives null when another alternative is held, so asking an error of the wrong kind
  // yields the zero code instead of throwing.
  const auto* code = std::get_if<std::error_code>(&carried_);
  return code ? *code : std::error_code();
}

// Reads the carried text, not `message`: an error made by invalid_input has a message but gives an
// empty string here.
std::string AppError::decoder() const {
  const auto* text = std::get_if<std::string>(&carried_);
  return text ? *text : std::string();
}

// Ignores `message`, so invalid_input("no project is open") still reads "InvalidInput" here, while
// reason() returns the sentence.
std::string AppError::diagnostic() const {
  switch (kind) {
    case Kind::ProjectNotFoundInDirectory: return "ProjectNotFoundInDirectory";
    case Kind::GuidesFolderDoesNotExist: return "GuidesFolderDoesNotExist";
    case Kind::UnKnown: return "UnKnown";
    case Kind::IOError: return "IOError(" + io().message() + ")";
    case Kind::SerialisationError: return "SerialisationError(" + decoder() + ")";
    case Kind::NoProject: return "NoProject";
    case Kind::InvalidName: return "InvalidName";
    case Kind::OutsideGuidesFolder: return "OutsideGuidesFolder";
    case Kind::InvalidInput: return "InvalidInput";
    case Kind::Unavailable: return "Unavailable";
  }
  // Reached only if `kind` holds a value outside the enumerators, as each case above returns.
  return "UnKnown";
}

std::string AppError::reason() const {
  // A message hides the carried error, so whoever sets one on an IOError must include the system's
  // text if the user is to see it.
  if (!message.empty()) return message;
  switch (kind) {
    case Kind::ProjectNotFoundInDirectory: return "the folder has no quorvel.json";
    case Kind::GuidesFolderDoesNotExist: return "the guides folder does not exist";
    case Kind::IOError: return io().message();
    case Kind::SerialisationError: return "quorvel.json is not valid: " + decoder();
    case Kind::NoProject: return "no project is open";
    case Kind::InvalidName: return "the name is not valid";
    case Kind::OutsideGuidesFolder: return "it is outside the project's guides folder";
    case Kind::InvalidInput: return "the input is not valid";
    case Kind::Unavailable: return "it is not available";
    // Leaves the switch to share the fallback sentence below.
    case Kind::UnKnown: break;
  }
  return "an unknown error";
}

}  // namespace quorvel::errors

// Diagnostic text of AppError.

#include "app/errors.h"

namespace quorvel::errors {

// Maps the kind to its name; IOError and SerialisationError add their payload, so decoder text "x"
// gives "SerialisationError(x)".
std::string AppError::diagnostic() const {
  switch (kind) {
    case Kind::ProjectNotFoundInDirectory: return "ProjectNotFoundInDirectory";
    case Kind::GuidesFolderDoesNotExist: return "GuidesFolderDoesNotExist";
    case Kind::UnKnown: return "UnKnown";
    case Kind::IOError: return "IOError(" + io.message() + ")";
    case Kind::SerialisationError: return "SerialisationError(" + decoder + ")";
  }
  // Reached only when kind holds a value outside the enumerators.
  return "UnKnown";
}

}  // namespace quorvel::errors

// Fuzzes the quorvel.json decoder.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "project/project.h"

// Decodes the raw input bytes as a config file and traps when a failure carries an error kind
// other than SerialisationError.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto result = quorvel::project::decode_config_file({reinterpret_cast<const char*>(data), size});
  if (!result.ok() && result.error().kind != quorvel::errors::AppError::Kind::SerialisationError) __builtin_trap();
  return 0;
}

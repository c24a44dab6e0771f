// Fuzzes command selection and argument decoding. Only commands that cannot
// touch the disk without an open project are called, and no project is opened.

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>

#include "app/guides_app.h"
#include "commands/router.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static quorvel::app::GuidesApp app;
  static const quorvel::commands::Router router(app);
  static constexpr std::string_view commands[] = {
      "get_documents",           "create_guide",           "get_files",     "get_file_content", "symbols_for_file",
      "find_symbol_in_position", "symbol_details_from_id", "get_languages", "Open_Project",     "",
  };
  if (size == 0) return 0;
  const std::string_view command = commands[data[0] % std::size(commands)];
  const auto args = nlohmann::json::parse(data + 1, data + size, nullptr, false);
  if (args.is_discarded()) return 0;
  const auto answer = router.call(command, &args);
  // Every answer is one valid JSON value.
  if (!nlohmann::json::accept(answer.value)) __builtin_trap();
  return 0;
}

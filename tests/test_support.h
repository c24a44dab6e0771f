// Helpers shared by the back-end tests: temporary project folders and a
// small script.
#pragma once

#include <filesystem>
#include <string>

namespace quorvel::testing {

// A fresh folder below the system's temporary folder, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Writes `content` to the file `relative`, creating its folders.
  std::filesystem::path write(const std::string& relative, const std::string& content) const;
  std::filesystem::path mkdir(const std::string& relative) const;

 private:
  std::filesystem::path path_;
};

std::string read_text(const std::filesystem::path& file);

// One function of a script: its name, a parameter and a property are symbols.
inline constexpr const char* kGreet = "function greet(name) { return name.length; }";

}  // namespace quorvel::testing

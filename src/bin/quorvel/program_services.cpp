// The program's own page services over the recent-projects file.

#include "program_services.h"

#include <memory>
#include <mutex>

#include "recent/recent_projects.h"

namespace quorvel::program {
namespace {

using Json = nlohmann::json;

Json described(const std::vector<std::string>& list) {
  Json answer = Json::array();
  for (const auto& path : list) {
    std::error_code error;
    answer.push_back({{"path", path}, {"exists", std::filesystem::is_directory(path, error)}});
  }
  return answer;
}

shell::ServiceAnswer failure(std::string text) { return {false, Json(std::move(text))}; }

// The change `name` applies to the list with the argument "path".
template <typename Change>
shell::ProgramService list_change(std::shared_ptr<recent::RecentProjects> recent, std::string name, Change change) {
  return [recent = std::move(recent), name = std::move(name), change](const Json& args) {
    const auto path = args.find("path");
    if (path == args.end() || !path->is_string())
      return failure("invalid args for " + name + ": path must be a string");
    const auto list = change(*recent, path->get<std::string>());
    if (!list.ok()) return failure("the recent projects could not be saved: " + list.error().reason());
    return shell::ServiceAnswer{true, described(list.value())};
  };
}

}  // namespace

shell::ProgramServices program_services(std::optional<std::string> startup_folder,
                                        const std::filesystem::path& recent_projects_file) {
  struct Startup {
    std::mutex mutex;
    std::optional<std::string> folder;
  };
  auto startup = std::make_shared<Startup>();
  startup->folder = std::move(startup_folder);
  auto recent = std::make_shared<recent::RecentProjects>(recent_projects_file);

  shell::ProgramServices services;
  services["startup_folder"] = [startup](const Json&) {
    const std::lock_guard lock(startup->mutex);
    Json answer = startup->folder ? Json(*startup->folder) : Json(nullptr);
    startup->folder.reset();
    return shell::ServiceAnswer{true, std::move(answer)};
  };
  services["recent_projects"] = [recent](const Json&) { return shell::ServiceAnswer{true, described(recent->list())}; };
  services["recent_projects_add"] = list_change(
      recent, "recent_projects_add",
      [](recent::RecentProjects& projects, const std::string& path) { return projects.add(path); });
  services["recent_projects_remove"] = list_change(
      recent, "recent_projects_remove",
      [](recent::RecentProjects& projects, const std::string& path) { return projects.remove(path); });
  return services;
}

}  // namespace quorvel::program

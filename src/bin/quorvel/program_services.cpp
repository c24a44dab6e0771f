// The program's own page services over the recent-projects file and the
// recovery copies.

#include "program_services.h"

#include <memory>
#include <mutex>

#include "recent/recent_projects.h"
#include "recovery/recovery.h"

namespace quorvel::program {
namespace {

using Json = nlohmann::json;

// The list as the JSON array that the three recent-projects services answer, in the order given
// and [] for an empty list. `exists` is looked up on disk at each call, so a folder deleted since
// it was added, or replaced by a file, comes back with exists false.
Json described(const std::vector<std::string>& list) {
  Json answer = Json::array();
  for (const auto& path : list) {
    // With the error_code overload a path whose status cannot be read counts as not existing; the
    // throwing overload would lose the whole answer over one entry.
    std::error_code error;
    answer.push_back({{"path", path}, {"exists", std::filesystem::is_directory(path, error)}});
  }
  return answer;
}

shell::ServiceAnswer failure(std::string text) { return {false, Json(std::move(text))}; }

// The change `name` applies to the list with the argument "path".
template <typename Change>
shell::ProgramService list_change(std::shared_ptr<recent::RecentProjects> recent, std::string name, Change change) {
  // The closure holds its own share of the list and its own name and change, since it is called
  // after this function has returned.
  return [recent = std::move(recent), name = std::move(name), change](const Json& args) {
    // `find` gives the end iterator also for arguments that are not an object, so null or an array
    // gets the same error text as a missing key. An empty string passes this test and reaches the
    // change.
    const auto path = args.find("path");
    if (path == args.end() || !path->is_string())
      return failure("invalid args for " + name + ": path must be a string");
    const auto list = change(*recent, path->get<std::string>());
    if (!list.ok()) return failure("the recent projects could not be saved: " + list.error().reason());
    return shell::ServiceAnswer{true, described(list.value())};
  };
}

// The string argument `key` of a service's arguments, or nothing.
const std::string* text_argument(const Json& args, const char* key) {
  // The pointer reaches into `args` and is valid only as long as they are. Null stands both for a
  // missing key and for a value of another type.
  const auto found = args.find(key);
  return found != args.end() && found->is_string() ? &found->get_ref<const std::string&>() : nullptr;
}

// The three closures share one store, which lives as long as any of them. Each tests its arguments
// before it touches the store.
void add_recovery_services(shell::ProgramServices& services, const std::filesystem::path& folder) {
  auto store = std::make_shared<recovery::RecoveryStore>(folder);
  services["recovery_save"] = [store](const Json& args) {
    const auto* guide = text_argument(args, "guide");
    const auto* text = text_argument(args, "text");
    if (!guide || !text) return failure("invalid args for recovery_save: guide and text must be strings");
    const auto saved = store->save(*guide, *text);
    if (!saved.ok()) return failure("Could not keep a recovery copy: " + saved.error().reason());
    return shell::ServiceAnswer{true, nullptr};
  };
  services["recovery_load"] = [store](const Json& args) {
    const auto* guide = text_argument(args, "guide");
    if (!guide) return failure("invalid args for recovery_load: guide must be a string");
    const auto copy = store->load(*guide);
    if (!copy) return shell::ServiceAnswer{true, nullptr};
    // Both times go out uncompared: whether the copy is newer than the guide is not judged here.
    return shell::ServiceAnswer{true,
                                {{"text", copy->text},
                                 {"saved_ms", copy->saved_ms},
                                 {"file_ms", copy->file_ms ? Json(*copy->file_ms) : Json(nullptr)}}};
  };
  services["recovery_remove"] = [store](const Json& args) {
    const auto* guide = text_argument(args, "guide");
    if (!guide) return failure("invalid args for recovery_remove: guide must be a string");
    const auto removed = store->remove(*guide);
    if (!removed.ok()) return failure("Could not remove the recovery copy: " + removed.error().reason());
    return shell::ServiceAnswer{true, nullptr};
  };
}

}  // namespace

shell::ProgramServices program_services(std::optional<std::string> startup_folder,
                                        const std::filesystem::path& recent_projects_file,
                                        const std::filesystem::path& recovery_folder) {
  // Held through a shared pointer because the closure below outlives this function's locals.
  struct Startup {
    std::mutex mutex;
    std::optional<std::string> folder;
  };
  auto startup = std::make_shared<Startup>();
  startup->folder = std::move(startup_folder);
  auto recent = std::make_shared<recent::RecentProjects>(recent_projects_file);

  shell::ProgramServices services;
  services["startup_folder"] = [startup](const Json&) {
    // Reading and clearing happen under one lock, or two calls at the same time could both get the
    // folder. Given "/p", the first call answers "/p" and the next null.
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
  add_recovery_services(services, recovery_folder);
  return services;
}

}  // namespace quorvel::program

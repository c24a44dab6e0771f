// Opening projects, decoding quorvel.json, listing and creating guides.

#include "project/project.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/guides_app.h"
#include "commands/project.h"
#include "test_support.h"

namespace quorvel {
namespace {

using Kind = errors::AppError::Kind;

// A record is an object holding "directory" and "exclude", or an array with those two values in
// that order. Each refusal must come back as a SerialisationError, so callers can tell bad content
// from a failed read.
TEST(ConfigFileDecoding, AcceptsOnlyStrictRecords) {
  struct Case {
    const char* text;
    bool ok;
  };
  // The two forms differ in what extra data they accept: an unknown member such as "theme" is
  // ignored, while a third array element is refused. A missing field, a repeated "directory" or a
  // value of the wrong type fails. White space may surround the record, but a second value or a
  // stray character after it may not.
  const Case cases[] = {
      {R"({"directory": "docs", "exclude": ["**/target/**", "**/dist/**"]})", true},
      {R"({"directory": "docs", "exclude": [], "theme": 1})", true},
      {R"(["docs", []])", true},
      {" \t\r\n{\"directory\": \"docs\", \"exclude\": []}\n\n", true},
      {R"({"directory": "docs"})", false},
      {R"({"exclude": []})", false},
      {R"({"directory": "docs", "exclude": [], "directory": "other"})", false},
      {R"({"directory": "docs", "exclude": []} {})", false},
      {R"({"directory": "docs", "exclude": []}x)", false},
      {R"({"directory": 1, "exclude": []})", false},
      {R"({"directory": "docs", "exclude": "**"})", false},
      {R"({"directory": "docs", "exclude": [1]})", false},
      {R"({"directory": null, "exclude": []})", false},
      {R"(["docs"])", false},
      {R"(["docs", [], 1])", false},
      {R"("docs")", false},
      {"", false},
      {"{", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto result = project::decode_config_file(c.text);
    EXPECT_EQ(result.ok(), c.ok);
    // EXPECT_EQ lets the test go on after a mismatch, so the error is only asked for when there is
    // one.
    if (!result.ok()) {
      EXPECT_EQ(result.error().kind, Kind::SerialisationError);
    }
  }
  // A NUL byte ends nothing: whatever surrounds it, the record is refused.
  using namespace std::string_literals;
  for (const std::string& text :
       {R"({"directory": "docs", "exclude": []})"s + '\0', R"({"directory": "docs", "exclude": []})"s + "\n\0\n"s,
        R"({"directory": "docs", "exclude": []})"s + '\0' + "garbage",
        R"({"directory": "docs\u0000", "exclude": []})"s.replace(19, 6, 1, '\0')}) {
    // PrintToString shows the NUL as an escape, so the four texts can be told apart in a failure
    // message.
    SCOPED_TRACE(::testing::PrintToString(text));
    const auto result = project::decode_config_file(text);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind, Kind::SerialisationError);
  }
  // The array form goes by position: the first element becomes the directory and the second the
  // exclude list.
  const auto array_form = project::decode_config_file(R"(["guides", ["*.log"]])");
  ASSERT_TRUE(array_form.ok());
  EXPECT_EQ(array_form.value().directory, "guides");
  EXPECT_EQ(array_form.value().exclude, std::vector<std::string>{"*.log"});
}

// A repeated top-level "directory" is refused in the test above; here the repeated key sits inside
// the ignored member "x", where it does no harm.
TEST(ConfigFileDecoding, NestedDuplicateKeysInIgnoredMembersAreFine) {
  EXPECT_TRUE(project::decode_config_file(R"({"directory": "d", "exclude": [], "x": {"a": 1, "a": 2}})").ok());
}

// The steps put one obstacle after another at the same path, so each relies on the state the step
// before it left behind.
TEST(ProjectConfig, ReadingFailuresMapToTheirErrors) {
  testing::TempDir dir;
  // The path ends in a slash, the form in which open_project stores it.
  const project::Project project{dir.path().string() + "/"};
  EXPECT_EQ(project.get_config_file().error().kind, Kind::ProjectNotFoundInDirectory);
  EXPECT_EQ((project::Project{dir.path().string() + "/missing/"}).get_config_file().error().kind,
            Kind::ProjectNotFoundInDirectory);

  // A folder named quorvel.json does exist, so the answer is IOError and not
  // ProjectNotFoundInDirectory. It has to go again before a file can be written under that name.
  dir.mkdir("quorvel.json");
  EXPECT_EQ(project.get_config_file().error().kind, Kind::IOError);
  std::filesystem::remove(dir.path() / "quorvel.json");

  // The byte 0xFF never occurs in UTF-8. Such a file counts as unreadable, an IOError, although
  // its JSON structure is complete.
  dir.write("quorvel.json", "{\"directory\": \"\xff\", \"exclude\": []}");
  EXPECT_EQ(project.get_config_file().error().kind, Kind::IOError);

  dir.write("quorvel.json", "not json");
  const auto invalid = project.get_config_file();
  EXPECT_EQ(invalid.error().kind, Kind::SerialisationError);
  EXPECT_TRUE(invalid.error().diagnostic().starts_with("SerialisationError(")) << invalid.error().diagnostic();

  // The NUL is appended to a std::string because a C string would end before it. The read must
  // hand it on to the decoder, which then refuses the record as it does in the decoding test.
  dir.write("quorvel.json", std::string(R"({"directory": "docs", "exclude": []})") + '\0');
  EXPECT_EQ(project.get_config_file().error().kind, Kind::SerialisationError);
}

TEST(ProjectConfig, GuidesDirectoryIsJoinedWithoutNormalising) {
  testing::TempDir dir;
  const std::string root = dir.path().string() + "/";
  const project::Project project{root};
  // A relative directory is appended to the root as text, so "./docs" and "../up" keep their dots
  // and an empty one gives the root itself. An absolute directory takes the place of the root.
  const std::pair<const char*, std::string> cases[] = {
      {"docs", root + "docs"},        {"./docs", root + "./docs"}, {"../up", root + "../up"}, {"", root},
      {"/tmp/guides", "/tmp/guides"},
  };
  for (const auto& [directory, expected] : cases) {
    // The directory is pasted into the JSON unescaped, so a new case must not hold quotes or
    // backslashes.
    dir.write("quorvel.json", std::string(R"({"directory": ")") + directory + R"(", "exclude": []})");
    EXPECT_EQ(project.get_docs_directory().value(), expected) << directory;
  }
}

// Directory iteration has no fixed order, so the names are sorted before they are compared.
std::vector<std::string> names_of(const std::vector<message::Document>& documents) {
  std::vector<std::string> names;
  names.reserve(documents.size());
  for (const auto& d : documents) names.push_back(d.name);
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Guides, ListingShowsEveryEntryWithItsFullPath) {
  testing::TempDir dir;
  dir.write("quorvel.json", R"({"directory": "docs", "exclude": []})");
  dir.write("docs/a.md", "# A");
  dir.write("docs/notes.txt", "");
  dir.write("docs/.DS_Store", "");
  dir.mkdir("docs/img");
  const project::Project project{dir.path().string() + "/"};
  const auto documents = project.get_documents();
  ASSERT_TRUE(documents.ok());
  EXPECT_EQ(names_of(documents.value()), (std::vector<std::string>{".DS_Store", "a.md", "img", "notes.txt"}));
  for (const auto& d : documents.value()) EXPECT_EQ(d.path, dir.path().string() + "/docs/" + d.name);

  // With an empty directory the project root is the guides folder, so the configuration file lists
  // itself. The guides inside docs do not appear, as the listing does not descend. The same
  // Project object sees the change because it reads the configuration again.
  dir.write("quorvel.json", R"({"directory": "", "exclude": []})");
  EXPECT_EQ(names_of(project.get_documents().value()), (std::vector<std::string>{"docs", "quorvel.json"}));
}

TEST(Guides, OpenProjectStoresThePathWithASlashAndKeepsAFailedProject) {
  testing::TempDir dir;
  app::GuidesApp app;
  const std::string root = dir.path().string();
  // There is no quorvel.json yet, so opening fails, and the project must still be stored, as the
  // next check shows.
  EXPECT_EQ(commands::project::command_error_from(commands::project::open_project(root, app).error()),
            commands::project::CommandErrors::NoProjectFound);
  EXPECT_EQ(app.lock().project()->path, root + "/");
  // This opening fails as well. The slash is added without looking for one already there, hence
  // the double slash.
  commands::project::open_project(root + "/", app);
  EXPECT_EQ(app.lock().project()->path, root + "//");

  dir.write("quorvel.json", R"({"directory": "docs", "exclude": []})");
  dir.mkdir("docs");
  const auto opened = commands::project::open_project(root + "/", app);
  ASSERT_TRUE(opened.ok());
  // A guides folder without entries is a successful opening with an empty list, not an error.
  EXPECT_TRUE(opened.value().empty());
}

TEST(Guides, CreateGuideNamesTheFileAndNeverReplacesOne) {
  testing::TempDir dir;
  dir.write("quorvel.json", R"({"directory": "docs", "exclude": []})");
  dir.mkdir("docs/a");
  app::GuidesApp app;
  // Success becomes nullopt and failure becomes its message, so one comparison checks both the
  // outcome and the wording.
  auto create = [&](const std::string& name) -> std::optional<std::string> {
    auto result = commands::project::create_guide(name, app);
    if (result.ok()) return std::nullopt;
    return result.error().reason();
  };
  // This must run before open_project below, while the app has no project.
  EXPECT_EQ(create("Intro"), "Could not create Intro.md: no project is open");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "docs/Intro.md"));

  commands::project::open_project(dir.path().string(), app);
  EXPECT_EQ(create("Intro"), std::nullopt);
  // This works only because docs/a was made above; a missing folder is refused, not created.
  EXPECT_EQ(create("a/b"), std::nullopt);
  EXPECT_EQ(create("./c"), std::nullopt);
  EXPECT_EQ(std::filesystem::file_size(dir.path() / "docs/Intro.md"), 0u);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "docs/a/b.md"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "docs/c.md"));

  // The file is written directly, with content, so that an overwrite or a truncation would show.
  dir.write("docs/Kept.md", "my writing");
  EXPECT_EQ(create("Kept"), "Could not create Kept.md: a file of that name already exists");
  EXPECT_EQ(testing::read_text(dir.path() / "docs/Kept.md"), "my writing");

  // The configuration is read afresh: a new directory takes effect at once.
  dir.write("quorvel.json", R"({"directory": "other", "exclude": []})");
  dir.mkdir("other");
  EXPECT_EQ(create("Next"), std::nullopt);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "other/Next.md"));
}

TEST(Guides, NamesThatLeaveTheGuidesFolderAreRefused) {
  // The second temporary folder lies wholly outside the project and serves as the target of a
  // link. Anything that slips through can be seen there.
  testing::TempDir dir, outside;
  dir.write("quorvel.json", R"({"directory": "docs", "exclude": []})");
  dir.mkdir("docs/a");
  dir.mkdir("outside");
  std::filesystem::create_directory_symlink(outside.path(), dir.path() / "docs/escape");
  // A relative link is resolved from the folder that holds it, so docs/up leads to the project's
  // own outside folder: inside the project, yet outside the guides folder.
  std::filesystem::create_directory_symlink("../outside", dir.path() / "docs/up");
  app::GuidesApp app;
  commands::project::open_project(dir.path().string(), app);
  const std::string absolute = (outside.path() / "x").string();
  // Texts with a NUL are built with an explicit length, 8 for the name and 70 for the message, or
  // they would be cut at the NUL. The name ".." gives "...md" in its message because ".md" is
  // added to it.
  const std::pair<std::string, std::string> cases[] = {
      {"", "Could not create a guide: a guide needs a name"},
      {std::string("nul\0byte", 8),
       std::string("Could not create nul\0byte.md: a guide name cannot hold a NUL character", 70)},
      {absolute, "Could not create " + absolute + ".md: a guide name cannot start with \"/\""},
      {"../../outside/escaped",
       "Could not create ../../outside/escaped.md: a guide name cannot hold a \"..\" component"},
      {"a/../../x", "Could not create a/../../x.md: a guide name cannot hold a \"..\" component"},
      {"..", "Could not create ...md: a guide name cannot hold a \"..\" component"},
      {"escape/x", "Could not create escape/x.md: the folder lies outside the guides folder"},
      {"up/x", "Could not create up/x.md: the folder lies outside the guides folder"},
      {"missing/c", "Could not create missing/c.md: there is no folder missing"},
  };
  for (const auto& [name, reason] : cases) {
    const auto result = commands::project::create_guide(name, app);
    ASSERT_FALSE(result.ok()) << name;
    EXPECT_EQ(result.error().reason(), reason);
  }
  // An error message alone would not prove that nothing was written, so both link targets must
  // still be empty and docs must hold just the three entries made above.
  EXPECT_TRUE(std::filesystem::is_empty(outside.path()));
  EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "outside"));
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path() / "docs")) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a", "escape", "up"}));
}

}  // namespace
}  // namespace quorvel

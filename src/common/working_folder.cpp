// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/working_folder.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace fs = std::filesystem;

namespace tonvar {

namespace {

// Works out from the environment and the program's folder where data may lie, then picks the
// folders to work in and read from. The environment gives the user's and the installed folders,
// which DataPlaces keeps in search order beside the current one. ChooseWorkingFolders searches
// them with Find and, when only an installed folder qualifies, creates or fills the user's.
// Relative values of the variables are ignored.
fs::path AbsoluteEnv(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return {};
  fs::path path(value);
  return path.is_absolute() ? path : fs::path();
}

// An empty needs list holds in whatever folder is asked first. An entry that cannot be examined
// counts as absent, since the error goes to ec.
bool Holds(const fs::path& folder, const std::vector<std::string>& needs) {
  std::error_code ec;
  return std::all_of(needs.begin(), needs.end(),
                     [&](const std::string& entry) { return fs::exists(folder / entry, ec); });
}

void AddOnce(std::vector<fs::path>& folders, const fs::path& folder) {
  // Normalising makes "/usr/share/./tonvar" and "/usr/share/tonvar" one entry; it works on the
  // text alone, so symbolic links are not resolved.
  const fs::path normal = folder.lexically_normal();
  if (std::find(folders.begin(), folders.end(), normal) == folders.end()) folders.push_back(normal);
}

}  // namespace

fs::path UserDataFolder() {
  fs::path base = AbsoluteEnv("XDG_DATA_HOME");
  if (base.empty()) {
    const fs::path home = AbsoluteEnv("HOME");
    base = (home.empty() ? fs::current_path() : home) / ".local" / "share";
  }
  return base / "tonvar";
}

fs::path ShippedDataFolder(const fs::path& programDir) {
  // "/opt/x/bin" gives "/opt/x/share/tonvar". A trailing slash on programDir would make
  // parent_path drop only the slash, not "bin".
  const fs::path shipped = programDir.parent_path() / "share" / "tonvar";
  return fs::is_directory(shipped) ? shipped : fs::path();
}

std::vector<fs::path> InstalledDataFolders(const fs::path& programDir) {
  const char* value = std::getenv("XDG_DATA_DIRS");
  const std::string_view dirs = value && *value ? value : "/usr/local/share/:/usr/share/";
  std::vector<fs::path> folders;
  // "/a:/b" gives the pieces at 0 and 3, then start becomes 6, past the size of 5, and the loop
  // ends. Empty pieces are not absolute and drop out below.
  for (size_t start = 0; start <= dirs.size();) {
    size_t colon = dirs.find(':', start);
    if (colon == std::string_view::npos) colon = dirs.size();
    const fs::path dir(dirs.substr(start, colon - start));
    if (dir.is_absolute()) AddOnce(folders, dir / "tonvar");
    start = colon + 1;
  }
  // An empty programDir would otherwise turn into "share/tonvar" relative to the current folder.
  if (programDir.empty()) return folders;
  if (const fs::path shipped = ShippedDataFolder(programDir); !shipped.empty())
    AddOnce(folders, shipped);
  return folders;
}

fs::path DataPlaces::Find(const std::vector<std::string>& needs) const {
  if (Holds(current, needs)) return current;
  if (Holds(user, needs)) return user;
  for (const fs::path& folder : installed)
    if (Holds(folder, needs)) return folder;
  return {};
}

std::string DataPlaces::Text() const {
  std::string text = "the current folder, then " + user.string();
  // Three installed folders read ", then A, B and C".
  for (size_t i = 0; i < installed.size(); ++i)
    text.append(i == 0                      ? ", then "
                : i + 1 == installed.size() ? " and "
                                            : ", ")
        .append(installed[i].string());
  return text;
}

DataPlaces DefaultDataPlaces(const fs::path& programDir) {
  return {fs::current_path(), UserDataFolder(), InstalledDataFolders(programDir)};
}

std::string LookedForHint(std::string_view what, const DataPlaces& places) {
  return std::string(what) + " is looked for in " + places.Text() + "; none of them holds it.";
}

void FillUserFolder(const fs::path& shipped, const fs::path& user,
                    const std::vector<std::string>& entries) {
  fs::create_directories(user);
  for (const std::string& entry : entries)
    if (fs::exists(shipped / entry))
      fs::copy(shipped / entry, user / entry,
               fs::copy_options::recursive | fs::copy_options::skip_existing);
}

WorkingFolders ChooseWorkingFolders(const DataPlaces& places, const std::vector<std::string>& needs,
                                    const std::vector<std::string>& copied) {
  const fs::path data = places.Find(needs);
  // Find returns one of the places' own paths, so comparing paths tells which place it was.
  if (data.empty() || data == places.current) return {places.current, places.current};
  if (data == places.user) return {places.user, places.user};
  if (copied.empty()) {
    // The user's folder may not exist yet, and it must before it can be made current.
    fs::create_directories(places.user);
    return {places.user, data};
  }
  FillUserFolder(data, places.user, copied);
  return {places.user, places.user};
}

}  // namespace tonvar

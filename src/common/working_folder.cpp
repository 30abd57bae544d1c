#include "common/working_folder.h"

#include <algorithm>
#include <cstdlib>

namespace fs = std::filesystem;

namespace tonvar {

namespace {

fs::path AbsoluteEnv(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return {};
  fs::path path(value);
  return path.is_absolute() ? path : fs::path();
}

bool Holds(const fs::path& folder, const std::vector<std::string>& needs) {
  return std::all_of(needs.begin(), needs.end(),
                     [&](const std::string& entry) { return fs::exists(folder / entry); });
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
  const fs::path shipped = programDir.parent_path() / "share" / "tonvar";
  return fs::is_directory(shipped) ? shipped : fs::path();
}

void FillUserFolder(const fs::path& shipped, const fs::path& user) {
  fs::create_directories(user);
  fs::copy(shipped, user, fs::copy_options::recursive | fs::copy_options::skip_existing);
}

fs::path ChooseWorkingFolder(const fs::path& current, const std::vector<std::string>& needs,
                             const fs::path& shipped, const fs::path& user) {
  if (Holds(current, needs) || shipped.empty()) return current;
  FillUserFolder(shipped, user);
  return user;
}

}  // namespace tonvar

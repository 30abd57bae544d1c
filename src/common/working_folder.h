// SPDX-License-Identifier: GPL-3.0-or-later
// Where the programs find the files they need and where the windows work: the current folder,
// then the user's data folder, then the installed data. What the user edits (the bank, the
// songs) is copied into the user's folder; the analysis database is read where it is installed.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tonvar {

// $XDG_DATA_HOME/tonvar, or ~/.local/share/tonvar when that is unset or not absolute.
std::filesystem::path UserDataFolder();

// The shipped data of a program installed as PREFIX/bin/NAME: PREFIX/share/tonvar, or an
// empty path when there is none (a program run from its build tree).
std::filesystem::path ShippedDataFolder(const std::filesystem::path& programDir);

// DIR/tonvar for every absolute DIR of $XDG_DATA_DIRS (/usr/local/share:/usr/share when it is
// unset or empty), then the shipped data beside programDir (when given) if that is another one.
std::vector<std::filesystem::path> InstalledDataFolders(const std::filesystem::path& programDir);

// The places looked in, in order: the current folder, the user's, then the installed ones.
struct DataPlaces {
  std::filesystem::path current;
  std::filesystem::path user;
  std::vector<std::filesystem::path> installed;

  // The first place whose folder holds every entry of needs, or an empty path.
  std::filesystem::path Find(const std::vector<std::string>& needs) const;
  // For a hint: "the current folder, then /home/ada/.local/share/tonvar, then
  // /usr/local/share/tonvar and /usr/share/tonvar".
  std::string Text() const;
};

// The places of a program running in the current folder, from the environment.
DataPlaces DefaultDataPlaces(const std::filesystem::path& programDir = {});
// For the detail of a missing file: "WHAT is looked for in PLACES; none of them holds it."
std::string LookedForHint(std::string_view what, const DataPlaces& places);

// Copies each of entries that shipped has and user lacks: a file already there, changed or
// not, is kept.
void FillUserFolder(const std::filesystem::path& shipped, const std::filesystem::path& user,
                    const std::vector<std::string>& entries);

// Where a window program works (the folder made current) and where it reads its data.
struct WorkingFolders {
  std::filesystem::path work;
  std::filesystem::path data;
};

// The first place holding every entry of needs gives the data. The program works in the current
// folder or the user's when that is the place, else in the user's folder, filled from the
// installed data with `copied` (the files it edits); with nothing copied the data is read
// where it is installed. When no place holds the needs, the current folder is kept for both.
WorkingFolders ChooseWorkingFolders(const DataPlaces& places, const std::vector<std::string>& needs,
                                    const std::vector<std::string>& copied);

}  // namespace tonvar

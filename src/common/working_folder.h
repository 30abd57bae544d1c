// Where the installed windows work: the current folder when it holds their files, otherwise
// a folder of the user's own, filled once from the data shipped with the programs.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tonvar {

// $XDG_DATA_HOME/tonvar, or ~/.local/share/tonvar when that is unset or not absolute.
std::filesystem::path UserDataFolder();

// The shipped data of a program installed as PREFIX/bin/NAME: PREFIX/share/tonvar, or an
// empty path when there is none (a program run from its build tree).
std::filesystem::path ShippedDataFolder(const std::filesystem::path& programDir);

// Copies whatever of shipped the user folder lacks, file by file: a file that is already
// there, changed or not, is kept.
void FillUserFolder(const std::filesystem::path& shipped, const std::filesystem::path& user);

// The folder to work in: current when it holds every entry of needs, else the user folder,
// filled from shipped; current as well when nothing is shipped.
std::filesystem::path ChooseWorkingFolder(const std::filesystem::path& current,
                                          const std::vector<std::string>& needs,
                                          const std::filesystem::path& shipped,
                                          const std::filesystem::path& user);

}  // namespace tonvar

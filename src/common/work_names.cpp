// SPDX-License-Identifier: GPL-3.0-or-later
#include "work_names.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <mutex>
#include <random>
#include <set>

namespace tonvar {

namespace {

// Builds names that carry the process id and uses that id to find entries a dead process left
// behind. Each WorkName puts its text into one mutex-guarded set when constructed and takes it out
// when destroyed. The scan parses each entry's name and asks the kernel about its id; the set
// decides only for this process's own id.
constexpr size_t kSuffixDigits = 16;
// Enough for any positive 32-bit id: 2147483647 has ten digits.
constexpr size_t kMaxPidDigits = 10;

// The names this process holds now, which its own clean-up must not take for leftovers.
struct HeldNames {
  std::mutex mutex;
  std::set<std::string, std::less<>> names;
};

HeldNames& Held() {
  static HeldNames held;
  return held;
}

std::string RandomSuffix() {
  static constexpr char kHex[] = "0123456789abcdef";
  std::random_device random;
  uint64_t bits = (uint64_t{random()} << 32) | random();
  std::string suffix(kSuffixDigits, '0');
  for (char& digit : suffix) {
    // The lowest four bits come first: bits ending in 0x2f start the suffix with "f2".
    digit = kHex[bits & 15];
    bits >>= 4;
  }
  return suffix;
}

bool IsLowerHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

}  // namespace

WorkName::WorkName(std::string_view prefix) {
  HeldNames& held = Held();
  const std::lock_guard lock(held.mutex);
  do {
    // insert reports false for a name already held, and the loop then draws another suffix.
    text_ = std::string(prefix) + std::to_string(::getpid()) + "-" + RandomSuffix();
  } while (!held.names.insert(text_).second);
}

WorkName::~WorkName() {
  HeldNames& held = Held();
  const std::lock_guard lock(held.mutex);
  held.names.erase(text_);
}

bool IsWorkName(std::string_view name, std::string_view prefix, long& pid) {
  if (!name.starts_with(prefix)) return false;
  name.remove_prefix(prefix.size());
  const size_t dash = name.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash > kMaxPidDigits || name[0] == '0')
    return false;
  const std::string_view suffix = name.substr(dash + 1);
  if (suffix.size() != kSuffixDigits) return false;
  for (char c : suffix)
    if (!IsLowerHex(c)) return false;
  // Parsing must end exactly at the dash: "12x-" stops at the x and is refused, though pid has by
  // then been set to 12.
  const auto [end, error] = std::from_chars(name.data(), name.data() + dash, pid);
  return error == std::errc() && end == name.data() + dash;
}

bool ProcessIsAlive(long pid) {
  // Signal 0 only tests for the process. A failure other than ESRCH, such as EPERM for another
  // user's process, still means it exists. Ids of 0 and below would address process groups.
  return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH);
}

std::vector<std::filesystem::path> LeftoversOfDeadProcesses(const std::filesystem::path& folder,
                                                            std::string_view prefix) {
  std::vector<std::filesystem::path> leftovers;
  const long self = ::getpid();
  std::error_code ec;
  // With ec given, a folder that cannot be opened yields no entries instead of throwing.
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    long pid = 0;
    if (!IsWorkName(name, prefix, pid)) continue;
    bool leftover = !ProcessIsAlive(pid);
    // The own id is alive by definition, so only the set can tell an earlier process's entry from
    // a current one.
    if (pid == self) {
      HeldNames& held = Held();
      const std::lock_guard lock(held.mutex);
      leftover = held.names.count(name) == 0;
    }
    if (leftover) leftovers.push_back(entry.path());
  }
  return leftovers;
}

}  // namespace tonvar

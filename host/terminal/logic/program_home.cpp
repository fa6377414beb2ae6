/*
 * Settles which directory the program works from and fills it on first use.
 * HomeEnvironmentOfProcess gathers the settings, ChooseProgramHome turns them and the executable's
 * path into a ProgramHome, and PrepareProgramHome then acts on that value, changing the disk only
 * for the UserConfig kind. PlacedFilesNote words the result for the user. No state is kept between
 * the calls: each one works from what the one before returned, so they must run in that order.
 */
#include "host/terminal/logic/program_home.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "console/identity.h"
#include "host/terminal/logic/host_paths.h"
#include "host/vpc/virtual_pc.h"
#include "menus/menufile.h"

namespace term {

namespace fs = std::filesystem;

namespace {

// A variable that is set but empty counts as not set, so an empty TOLKAR_DIR falls through to the
// next choice.
std::optional<std::string> Variable(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return std::nullopt;
  return std::string(value);
}

// A file of this name in the directory, found without regard to case as
// the virtual PC finds it. Read with the C library's directory calls: every
// start of an installed program looks for its top menu file so.
bool HoldsFile(const std::string& directory, const std::string& name) {
  DIR* entries = ::opendir(directory.c_str());
  // A directory that cannot be opened holds nothing; PrepareProgramHome relies on this, as it asks
  // before the directory is made.
  if (!entries) return false;
  const std::string wanted = DosUpperCase(name);
  bool found = false;
  while (const dirent* entry = ::readdir(entries)) {
    if (DosUpperCase(entry->d_name) == wanted) {
      found = true;
      break;
    }
  }
  ::closedir(entries);
  return found;
}

bool IsRegularFile(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

fs::path Absolute(const std::string& path) {
  std::error_code error;
  fs::path absolute = fs::absolute(path, error);
  if (error) absolute = path;
  // Resolves links in the part of the path that exists and keeps the rest as text, so a directory
  // not made yet still gets a usable path.
  fs::path canonical = fs::weakly_canonical(absolute, error);
  return error ? absolute.lexically_normal() : canonical;
}

}  // namespace

std::optional<std::string> HomeInPasswordFile(const fs::path& file, uid_t user) {
  std::FILE* entries = std::fopen(file.c_str(), "re");
  if (!entries) return std::nullopt;
  std::optional<std::string> home;
  while (const passwd* entry = fgetpwent(entries)) {
    // The first entry with this user id decides, even when its home field is empty; the result is
    // then nullopt.
    if (entry->pw_uid != user) continue;
    if (entry->pw_dir && *entry->pw_dir) home = entry->pw_dir;
    break;
  }
  std::fclose(entries);
  return home;
}

HomeEnvironment HomeEnvironmentOfProcess() {
  HomeEnvironment environment{Variable("TOLKAR_DIR"), Variable("XDG_CONFIG_HOME"),
                              Variable("HOME")};
  if (!environment.Home) environment.Home = HomeInPasswordFile("/etc/passwd", getuid());
  return environment;
}

std::optional<std::string> InstalledSamplesOf(const std::string& executable) {
  // For example, /usr/bin/tolkar leads to /usr/bin/../share/tolkar, which is normalized to
  // /usr/share/tolkar.
  const std::string samples = LexicallyNormal(
      vpc::HostJoin(HostParentOf(executable), std::string("../share/") + console::LowerCaseName));
  if (!IsRegularFile(vpc::HostJoin(samples, menus::TopMenuFile))) return std::nullopt;
  return samples;
}

ProgramHome ChooseProgramHome(const std::string& executable, const HomeEnvironment& environment) {
  if (environment.TolkarDir)
    return {ProgramHome::Kind::Setting, Absolute(*environment.TolkarDir).string(), {}};
  if (std::optional<std::string> samples = InstalledSamplesOf(executable)) {
    std::string config;
    if (environment.XdgConfigHome && environment.XdgConfigHome->starts_with('/'))
      config = *environment.XdgConfigHome;
    else if (environment.Home)
      config = vpc::HostJoin(*environment.Home, ".config");
    // Stays empty when neither variable gave a base; PrepareProgramHome reports that as a Problem.
    std::string directory =
        config.empty() ? std::string() : LexicallyNormal(vpc::HostJoin(config, console::LowerCaseName));
    return {ProgramHome::Kind::UserConfig, directory, *samples};
  }
  return {ProgramHome::Kind::ExecutableDir, HostParentOf(executable), {}};
}

HomePreparation PrepareProgramHome(const ProgramHome& home) {
  HomePreparation preparation;
  if (home.Source != ProgramHome::Kind::UserConfig) return preparation;
  if (home.Directory.empty()) {
    preparation.Problem = "no home directory is known for the menu files; set TOLKAR_DIR";
    return preparation;
  }
  // The top menu file marks a finished first use: once it is there, samples the user has deleted
  // are not brought back.
  if (HoldsFile(home.Directory, menus::TopMenuFile)) return preparation;
  std::error_code error;
  fs::create_directories(home.Directory, error);
  if (error) {
    preparation.Problem = "cannot make " + home.Directory + ": " + error.message();
    return preparation;
  }
  std::vector<fs::path> samples;
  for (fs::directory_iterator it(home.Samples, error), end; !error && it != end;
       it.increment(error))
    if (it->is_regular_file() && it->path().filename() != ShellFunctionFile)
      samples.push_back(it->path());
  // Directory order is unspecified; sorting keeps the copying and the names in the note in a
  // stable order.
  std::sort(samples.begin(), samples.end());
  for (const fs::path& sample : samples) {
    std::string name = sample.filename().string();
    // skip_existing compares exact names only, so a file differing just in case would otherwise
    // gain a twin.
    if (HoldsFile(home.Directory, name)) continue;
    fs::path copy = fs::path(home.Directory) / name;
    // A false result can also mean that the file was skipped; only the error code tells a failure.
    if (!fs::copy_file(sample, copy, fs::copy_options::skip_existing, error) && error) {
      preparation.Problem = "cannot copy " + sample.string() + " to " + home.Directory + ": " +
                            error.message();
      return preparation;
    }
    // The copy takes over the sample's mode, so a read-only 0444 becomes 0644 here and the user
    // can edit it.
    fs::permissions(copy, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add,
                    error);
    preparation.Placed.push_back(name);
  }
  return preparation;
}

std::string PlacedFilesNote(const ProgramHome& home, const HomePreparation& preparation) {
  if (preparation.Placed.empty()) return "";
  std::string names;
  for (const std::string& name : preparation.Placed) names += (names.empty() ? "" : ", ") + name;
  return std::string(console::LowerCaseName) + ": your menu files are in " +
         home.Directory + " (copies of the samples: " + names + ")";
}

}  // namespace term

// The program directory on Linux: where the menu files and the manual are
// read and the batch file is written.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace term {

// The shell function's file, shipped beside the sample files but not one of them.
constexpr const char* ShellFunctionFile = "tolkar.sh";

struct HomeEnvironment {
  std::optional<std::string> TolkarDir;      // TOLKAR_DIR
  std::optional<std::string> XdgConfigHome;  // XDG_CONFIG_HOME
  std::optional<std::string> Home;           // HOME, else the password entry's
};
HomeEnvironment HomeEnvironmentOfProcess();

// The home directory of `user` in a file of password entries (the system's
// is /etc/passwd), read as it stands rather than through the name service,
// whose modules a static PIE (-DTOLKAR_STATIC=ON) cannot load. It is asked
// only where HOME is not set.
std::optional<std::string> HomeInPasswordFile(const std::filesystem::path& file, uid_t user);

struct ProgramHome {
  enum class Kind {
    Setting,        // TOLKAR_DIR
    UserConfig,     // an installed program: the user's own directory
    ExecutableDir,  // a development tree or a folder copied as under DOS
  };
  Kind Source = Kind::ExecutableDir;
  std::string Directory;  // empty when no home directory is known
  std::string Samples;    // UserConfig: the installed sample files
};

// The installed sample files for a program (its real executable): the
// directory ../share/tolkar beside its bin directory, when that holds the
// top menu file.
std::optional<std::string> InstalledSamplesOf(const std::string& executable);

// In this order: TOLKAR_DIR when set (made absolute); for an installed
// program $XDG_CONFIG_HOME/tolkar (an absolute XDG_CONFIG_HOME only, else
// ~/.config/tolkar); otherwise the executable's own directory. Worked out
// as text (host_paths.h): only a TOLKAR_DIR is looked up in the file system.
ProgramHome ChooseProgramHome(const std::string& executable, const HomeEnvironment& environment);

struct HomePreparation {
  std::vector<std::string> Placed;  // the sample files copied in, by name
  std::string Problem;              // empty when the directory is ready
};

// The user's own directory on first use (it has no top menu file yet):
// made, with a copy of each installed sample file that is not there yet.
// Other homes are left as they are.
HomePreparation PrepareProgramHome(const ProgramHome& home);

// The line for stderr after the program has ended, when files were placed.
std::string PlacedFilesNote(const ProgramHome& home, const HomePreparation& preparation);

}  // namespace term

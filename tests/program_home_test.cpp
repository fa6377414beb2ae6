// The program directory on Linux: which directory, and the user's own one
// made on first use with copies of the installed samples.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "host/terminal/logic/program_home.h"

namespace {

namespace fs = std::filesystem;
using term::ProgramHome;

// A scratch tree with an installed program (prefix/bin/tolkar with
// prefix/share/tolkar) and a development build (tree/build/tolkar).
class ProgramHomeTest : public ::testing::Test {
 protected:
  // The process id and the test's name keep tests that run at the same time in separate trees.
  // remove_all comes first because a killed run may have left a tree under the same name, and its
  // files would be taken for this test's.
  ProgramHomeTest() {
    root = fs::temp_directory_path() /
           ("program-home-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    fs::create_directories(root / "prefix" / "bin");
    fs::create_directories(root / "prefix" / "share" / "tolkar");
    fs::create_directories(root / "tree" / "build");
    fs::create_directories(root / "home");
    // Each file's text names the file after "installed ", so a copy can be told from a file the
    // user wrote. tolkar.sh is there to be passed over: it must not reach the user's directory.
    for (const char* name : {"TOLKAR.TXT", "UTIL.TXT", "MANUAL.DOC", "tolkar.sh"})
      Spill(root / "prefix" / "share" / "tolkar" / name, std::string("installed ") + name);
    // fs::permissions replaces the mode by default, so the owner may read UTIL.TXT and nobody may
    // write it. The first-use test needs this read-only original to show that the user's copy is
    // made writable.
    fs::permissions(root / "prefix" / "share" / "tolkar" / "UTIL.TXT", fs::perms::owner_read);
  }
  // The error_code form is needed because an exception leaving a destructor would end the whole
  // test process.
  ~ProgramHomeTest() override {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }

  // The temporary stream is closed at the end of the statement, so the bytes are in the file
  // before the caller goes on. An existing file is replaced, not added to.
  static void Spill(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // No executable is created at this path or at Developed()'s; the choice has to come from the
  // path and the directories around it.
  fs::path Installed() const { return root / "prefix" / "bin" / "tolkar"; }
  fs::path Developed() const { return root / "tree" / "build" / "tolkar"; }

  fs::path root;
};

TEST_F(ProgramHomeTest, TheDirectoryComesFromTheSettingTheUsersConfigurationOrTheExecutable) {
  const std::string home = (root / "home").string();
  struct Case {
    const char* name;
    bool installed;
    term::HomeEnvironment environment;
    ProgramHome::Kind kind;
    fs::path directory;
  };
  // The environment holds TOLKAR_DIR, XDG_CONFIG_HOME and HOME in that order. In the second case
  // "menus/../my menus" loses its "menus/.." and is put under the current directory.
  const Case cases[] = {
      {"TOLKAR_DIR first",
       true,
       {"/srv/menus", "/xdg", home},
       ProgramHome::Kind::Setting,
       "/srv/menus"},
      {"TOLKAR_DIR made absolute",
       false,
       {"menus/../my menus", {}, home},
       ProgramHome::Kind::Setting,
       fs::current_path() / "my menus"},
      {"installed: XDG_CONFIG_HOME",
       true,
       {{}, "/xdg", home},
       ProgramHome::Kind::UserConfig,
       "/xdg/tolkar"},
      {"installed: ~/.config",
       true,
       {{}, {}, home},
       ProgramHome::Kind::UserConfig,
       root / "home/.config/tolkar"},
      {"installed: a relative XDG_CONFIG_HOME is ignored",
       true,
       {{}, "xdg", home},
       ProgramHome::Kind::UserConfig,
       root / "home/.config/tolkar"},
      {"installed: no home known", true, {}, ProgramHome::Kind::UserConfig, ""},
      {"development tree",
       false,
       {{}, "/xdg", home},
       ProgramHome::Kind::ExecutableDir,
       root / "tree/build"},
  };
  for (const Case& c : cases) {
    ProgramHome chosen =
        term::ChooseProgramHome(c.installed ? Installed() : Developed(), c.environment);
    EXPECT_EQ(chosen.Source, c.kind) << c.name;
    EXPECT_EQ(chosen.Directory, c.directory.string()) << c.name;
    // Samples matter where a user directory may have to be filled. They are expected even when no
    // home is known and Directory is empty.
    if (c.kind == ProgramHome::Kind::UserConfig) {
      EXPECT_EQ(chosen.Samples, (root / "prefix/share/tolkar").string()) << c.name;
    }
  }
}

TEST_F(ProgramHomeTest, AShareDirectoryWithoutTheTopMenuIsNoInstallation) {
  // TOLKAR.TXT is the mark of an installation: with it gone, the same executable path counts as a
  // development build, though a home directory is given.
  fs::remove(root / "prefix" / "share" / "tolkar" / "TOLKAR.TXT");
  EXPECT_FALSE(term::InstalledSamplesOf(Installed()));
  EXPECT_EQ(term::ChooseProgramHome(Installed(), {{}, {}, "/home/u"}).Source,
            ProgramHome::Kind::ExecutableDir);
}

// Without HOME, the home directory is the user's password entry's.
TEST_F(ProgramHomeTest, TheHomeWithoutHomeIsThePasswordEntrys) {
  const fs::path entries = root / "passwd";
  // The malformed second line must be skipped without ending the search, since anna's entry stands
  // after it. User id 1000 appears twice and the first entry wins: /home/anna, not /home/second.
  Spill(entries,
        "root:x:0:0:root:/root:/bin/bash\n"
        "broken line\n"
        "anna:x:1000:1000:Anna,,,:/home/anna:/bin/bash\n"
        "nohome:x:1001:1001:::/bin/sh\n"
        "anna2:x:1000:1000::/home/second:/bin/sh\n");
  EXPECT_EQ(term::HomeInPasswordFile(entries, 1000), "/home/anna");
  EXPECT_EQ(term::HomeInPasswordFile(entries, 0), "/root");
  EXPECT_EQ(term::HomeInPasswordFile(entries, 1001), std::nullopt);  // an empty home field
  EXPECT_EQ(term::HomeInPasswordFile(entries, 4242), std::nullopt);
  EXPECT_EQ(term::HomeInPasswordFile(root / "missing", 0), std::nullopt);
}

TEST_F(ProgramHomeTest, TheUsersDirectoryIsMadeOnFirstUseWithCopiesOfTheSamples) {
  ProgramHome home = term::ChooseProgramHome(Installed(), {{}, {}, (root / "home").string()});
  const fs::path directory = home.Directory;
  term::HomePreparation first = term::PrepareProgramHome(home);
  EXPECT_EQ(first.Problem, "");
  // The comparison includes the order, and the names are expected sorted, although the fixture
  // wrote TOLKAR.TXT first.
  EXPECT_EQ(first.Placed, (std::vector<std::string>{"MANUAL.DOC", "TOLKAR.TXT", "UTIL.TXT"}));
  EXPECT_EQ(Slurp(directory / "UTIL.TXT"), "installed UTIL.TXT");
  EXPECT_FALSE(fs::exists(directory / "tolkar.sh"));
  EXPECT_NE(fs::status(directory / "UTIL.TXT").permissions() & fs::perms::owner_write,
            fs::perms::none)
      << "the user's copies can be edited";
  EXPECT_EQ(term::PlacedFilesNote(home, first),
            "tolkar: your menu files are in " + home.Directory +
                " (copies of the samples: MANUAL.DOC, TOLKAR.TXT, UTIL.TXT)");

  // The user's own menus are never overwritten; nothing more is said.
  Spill(directory / "TOLKAR.TXT", "mine");
  term::HomePreparation later = term::PrepareProgramHome(home);
  EXPECT_TRUE(later.Placed.empty());
  EXPECT_EQ(term::PlacedFilesNote(home, later), "");
  EXPECT_EQ(Slurp(directory / "TOLKAR.TXT"), "mine");

  // A directory that has lost its top menu gets the samples it lacks.
  fs::remove(directory / "TOLKAR.TXT");
  // MANUAL.DOC and UTIL.TXT remain from the first preparation, so TOLKAR.TXT is the one sample
  // lacking.
  Spill(directory / "util.txt", "my util");
  EXPECT_EQ(term::PrepareProgramHome(home).Placed, (std::vector<std::string>{"TOLKAR.TXT"}));
  EXPECT_EQ(Slurp(directory / "util.txt"), "my util");
}

TEST_F(ProgramHomeTest, OnlyTheUsersDirectoryIsPreparedAndFailuresAreSaid) {
  for (const fs::path& executable : {Developed(), Installed()}) {
    // A directory named by TOLKAR_DIR is the user's own affair: it is not created when it does not
    // exist, whichever executable runs.
    ProgramHome home = term::ChooseProgramHome(executable, {(root / "elsewhere").string(), {}, {}});
    term::HomePreparation preparation = term::PrepareProgramHome(home);
    EXPECT_TRUE(preparation.Placed.empty() && preparation.Problem.empty());
    EXPECT_FALSE(fs::exists(root / "elsewhere"));
  }
  EXPECT_EQ(term::PrepareProgramHome(term::ChooseProgramHome(Installed(), {})).Problem,
            "no home directory is known for the menu files; set TOLKAR_DIR");

  // A plain file named .config makes it impossible to create .config/tolkar below it. The text
  // after the colon in the message is not compared.
  Spill(root / "home" / ".config", "a file where the directory should be");
  term::HomePreparation blocked = term::PrepareProgramHome(
      term::ChooseProgramHome(Installed(), {{}, {}, (root / "home").string()}));
  EXPECT_NE(blocked.Problem.find("cannot make " + (root / "home/.config/tolkar").string() + ": "),
            std::string::npos)
      << blocked.Problem;
}

}  // namespace

/*
 * Answers the command lines that need no screen, by handing main a finished text to print. main
 * asks before it opens the display, and an answer ends the program with status 0, so help and
 * version also work with the output sent to a file, where TerminalDisplay::Open would refuse. No
 * answer means that main goes on to Run with the same arguments. The help is put together afresh
 * from the executable's path and the environment, because it names the actual directories of this
 * installation.
 */
#include "host/terminal/logic/usage.h"

#include <filesystem>

#include "console/identity.h"
#include "host/terminal/logic/command_interpreter.h"
#include "host/terminal/logic/host_paths.h"

namespace term {

namespace {

std::string UsageText(const std::string& executable, const HomeEnvironment& environment) {
  // The same choice Run makes, so the help names the directory a run would use. PrepareProgramHome
  // is not called here: asking for help does not set that directory up.
  const ProgramHome home = ChooseProgramHome(executable, environment);
  // The shell function's file is looked for beside the installed samples, or in the executable's
  // own directory when InstalledSamplesOf finds none. It does not depend on the program directory
  // chosen above.
  const std::filesystem::path functionFile =
      std::filesystem::path(InstalledSamplesOf(executable).value_or(HostParentOf(executable))) /
      ShellFunctionFile;
  const std::string directory =
      home.Directory.empty() ? "(unknown: no home directory; set TOLKAR_DIR)" : home.Directory;
  // Adjacent literals join before any + is applied, so each + here has a std::string on one side;
  // two literals with a + between them would not compile. The function file is quoted because its
  // line is meant to be copied into a shell's start file, while the directory is only there to be
  // read.
  return "Usage: tolkar /go [colours...]   show the menus\n"
         "       tolkar ['?']              show the help screen and offer to print the manual\n"
         "       tolkar --help | --version\n"
         "\n"
         "Tolkar shows the menus of the menu file TOLKAR.TXT as framed, coloured\n"
         "menus. Move the bar with the arrow keys, choose with Enter or an item's\n"
         "hot letter; Esc goes back one menu and leaves on the top menu. The chosen\n"
         "item's command lines run in your shell after the menus, in the program\n"
         "directory.\n"
         "\n"
         "Colours: up to four parameters after /go (any case, a leading / allowed).\n"
         "A two-letter code sets, by its position as parameter 2 to 5 (/go is 1):\n"
         "2 the backdrop's shading, 3 the backdrop, footer and description\n"
         "background, 4 the item text, 5 the bar:\n"
         "  BK BL GR CY RD MG BR LY DY LB LG LC LR LM YW WH\n"
         "A scheme word recolours the screen for the run (on a terminal with 256\n"
         "colours or more): SONTAE NOUTISE FOREST REUBATELA SOUTHWEST, or\n"
         "AUTOCOLOR for one of them at random.\n"
         "\n"
         "The program directory holds TOLKAR.TXT, its submenu files and MANUAL.DOC,\n"
         "and receives the batch file TOLKAR$$.BAT. Here it is\n"
         "  " +
         directory +
         "\n"
         "It is the first of: $TOLKAR_DIR; for an installed program\n"
         "$XDG_CONFIG_HOME/tolkar (~/.config/tolkar), made on first use with copies\n"
         "of the sample menus and the manual; else the directory of the executable.\n"
         "\n"
         "Terminal: at 80 x 25 the screen is the whole terminal; at 80 x 24 it has\n"
         "24 rows, the footer on the last; on a larger terminal it stands centred.\n"
         "A smaller one shows a message until the window grows. The rows are chosen\n"
         "at the start and kept. The interrupt and suspend characters (stty intr,\n"
         "stty susp: Ctrl-C, Ctrl-Z) end and stop the program as in any other;\n"
         "Ctrl-L draws the screen afresh; every other key goes to the menus.\n"
         "Where the terminal reports the mouse, a click moves the bar, a click on the\n"
         "bar chooses, the wheel moves the bar and a right click is Esc.\n"
         "\n"
         "Environment:\n"
         "  TOLKAR_DIR            the program directory\n"
         "  TOLKAR_PRINT_COMMAND  a command (run by /bin/sh) that gets what is printed on\n"
         "                        its input, instead of the print spooler (lp -o raw)\n"
         "  NO_COLOR              when set, the screen is shown in monochrome\n"
         "  TOLKAR_MOUSE          off: the mouse is left to the terminal (text selection)\n"
         "\n"
         "Shell function: with the line\n"
         "  . " +
         ShellQuoted(functionFile.string()) +
         "\n"
         "in ~/.bashrc or ~/.zshrc, `tolkar` runs the chosen lines in your own shell,\n"
         "so that a cd in them stays (lines without one come back to where you were).\n";
}

}  // namespace

std::optional<std::string> FrontEndAnswer(const std::vector<std::string>& arguments,
                                          const std::string& executable,
                                          HomeEnvironment (*environment)()) {
  // This has to come first: the tests below read arguments[0], which an empty list does not have.
  if (arguments.empty()) return std::nullopt;
  // Parameters after the first are not looked at: "--version /go" prints the version, while "/go
  // --version" gets no answer here and goes to the program.
  if (arguments[0] == "--version")
    return std::string(console::DisplayName) + " " + console::VersionText + "\n";
  if (arguments[0] == "--help") return UsageText(executable, environment());
  return std::nullopt;
}

}  // namespace term

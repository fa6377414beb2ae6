// The DOS command interpreter's part after the program has ended: the
// command line left in the BIOS keyboard ring, the batch file it names, and
// that file's lines made ready for a POSIX shell.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vpc {
class VirtualPc;
struct SourceLine;
}  // namespace vpc

namespace term {

// The line the keystrokes in the ring type, up to the first carriage
// return, edited as at the DOS prompt (Backspace takes back a character,
// Esc starts the line afresh, keys without a character do nothing);
// nullopt when no carriage return was typed.
std::optional<std::string> CommandLineIn(const std::vector<uint16_t>& ring);

struct BatchRun {
  std::filesystem::path Directory;  // the host directory to run the lines in
  std::vector<std::string> Lines;   // in full, in the bytes of the menu file they came from
};

// The program directory on the host and as the virtual PC names it ("C:\\MENUS").
struct ProgramPlace {
  std::filesystem::path HostDirectory;
  std::string DosDirectory;
};

struct Interpretation {
  std::optional<BatchRun> Run;  // none: nothing to run
  std::string Problem;          // a batch file that is there but cannot be run
};

// The command line as the command interpreter takes it on the machine: a
// command naming a batch file (TOLKAR$$ or TOLKAR$$.BAT, without regard to
// case, in the current drive and directory or where its path says) runs
// that file's lines in the host directory of the current drive and
// directory (the program's own when that is current, so that names which
// differ only in case lead to the right one). The batch file is what this
// run wrote to it when it did, its lines in full and in the bytes of the
// menu file lines they were read from (LinesToRun); else what the disk
// holds, and a batch file that cannot be read there is a problem. Anything
// else runs nothing.
Interpretation Interpret(const vpc::VirtualPc& machine, const std::string& commandLine,
                         const ProgramPlace& program);

// The lines to run for the lines the program wrote into the batch file,
// given the lines it read while it wrote them: the line it read in each
// place when what it wrote is that line's text or its start (in the menu
// file's own bytes, in full), else the line as written.
std::vector<std::string> LinesToRun(const std::vector<std::string>& written,
                                    const std::vector<vpc::SourceLine>& read);

// A batch file's lines: up to a Ctrl-Z, split at CR LF, CR or LF (the
// carriage returns dropped); a last line without an end counts.
std::vector<std::string> BatchLines(const std::string& text);

// Text as one single-quoted shell word; a ' inside is written '\''.
std::string ShellQuoted(const std::string& text);

// The lines as one script, for `$SHELL -c`.
std::string ShellScript(const std::vector<std::string>& lines);

// What makes `tolkar` in the lines the running program (the executable
// given) in a shell started as `shell` (a path; its name tells the kind):
// a function in the POSIX shells, a function in fish, an alias in csh and
// tcsh; nothing in a shell of another kind, whose syntax is unknown here.
std::string ProgramCommand(const std::string& shell, const std::string& executable);

// The code the shell function runs in the user's shell: into the
// directory (ending the function when that fails), which it keeps in
// __tolkar_home so that the function can tell where the lines left the
// shell, then the lines.
std::string ShellFunctionCode(const BatchRun& run);

// Writes the code into the hand-off file that the shell function made (a
// regular file of this user's; never made here, never through a symbolic
// link). Returns what went wrong, or an empty text.
std::string WriteHandOffFile(const std::string& path, const std::string& code);

}  // namespace term

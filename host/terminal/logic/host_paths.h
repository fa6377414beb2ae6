// The host's files as the virtual PC sees them: drive C: is the host's root.
#pragma once

#include <string>
#include <vector>

namespace term {

constexpr char HostRootDrive = 'C';

// An absolute host path as a directory path on drive C:, without the drive:
// "/work/main/build" gives "\WORK\MAIN\BUILD", "/" gives "\". Letters are
// written in capitals as DOS shows them; components keep their length.
std::string DosPathOf(const std::string& hostPath);

// Why the program, run as `programName` from this host directory, cannot
// have it as its directory on the PC; empty when it can. DOS takes a
// backslash in a name for a separator, so the program would name another
// directory; and its paths must leave room for the names of its files.
std::string ProgramDirectoryProblem(const std::string& hostDirectory,
                                    const std::string& programName);

// Letters a to z in capitals, as DOS writes names; other bytes unchanged.
std::string DosUpperCase(std::string text);

// The command tail a PC would see: the arguments (UTF-8, as the terminal
// typed them) in code page 437, joined with single blanks.
std::string CommandTailOf(const std::vector<std::string>& arguments);

}  // namespace term

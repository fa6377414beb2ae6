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

// A host directory as the virtual PC names it, with its drive: "C:\WORK".
std::string DosDirectoryOf(const std::string& hostDirectory);

// Host paths taken apart and put together as text, as std::filesystem::path
// does on POSIX (parent_path, filename, lexically_normal), without parsing
// them into components: the start works out its directories with these.
std::string HostParentOf(const std::string& hostPath);  // "/a/b" gives "/a", "/a" "/"
std::string HostFileName(const std::string& hostPath);  // "/a/b" gives "b", "/a/" ""
// Without "." components, doubled separators and a name followed by "..".
std::string LexicallyNormal(const std::string& hostPath);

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

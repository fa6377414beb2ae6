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

// Letters a to z in capitals, as DOS writes names; other bytes unchanged.
std::string DosUpperCase(std::string text);

// The command tail a PC would see: the arguments (UTF-8, as the terminal
// typed them) in code page 437, joined with single blanks.
std::string CommandTailOf(const std::vector<std::string>& arguments);

}  // namespace term

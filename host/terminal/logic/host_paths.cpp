#include "host/terminal/logic/host_paths.h"

#include <algorithm>

#include "host/terminal/logic/cp437.h"
#include "menus/menufile.h"

namespace term {

std::string DosUpperCase(std::string text) {
  for (char& ch : text)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return text;
}

std::string DosPathOf(const std::string& hostPath) {
  std::string dosPath;
  bool afterSeparator = false;
  for (char ch : hostPath) {
    if (ch == '/') {
      afterSeparator = true;
      continue;
    }
    if (afterSeparator || dosPath.empty()) dosPath += '\\';
    afterSeparator = false;
    dosPath += ch;
  }
  return dosPath.empty() ? "\\" : DosUpperCase(dosPath);
}

std::string ProgramDirectoryProblem(const std::string& hostDirectory,
                                    const std::string& programName) {
  if ((hostDirectory + programName).find('\\') != std::string::npos)
    return "the program's directory " + hostDirectory + " or its name " + programName +
           " holds a backslash, which DOS takes for a separator; move or rename it";
  const std::string dosDirectory = std::string(1, HostRootDrive) + ":" + DosPathOf(hostDirectory);
  const size_t longestName = std::max<size_t>(programName.size(), menus::MenuName::MaxLength);
  if (dosDirectory.size() + 1 + longestName > rt::String::MaxLength)
    return "the path of the program's directory " + hostDirectory + " is too long for DOS (" +
           std::to_string(rt::String::MaxLength - 1 - longestName) + " characters at most)";
  return "";
}

std::string CommandTailOf(const std::vector<std::string>& arguments) {
  std::string tail;
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) tail += ' ';
    tail += Cp437FromUtf8(arguments[i]);
  }
  return tail;
}

}  // namespace term

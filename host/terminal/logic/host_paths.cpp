/*
 * Works on paths as plain text, without asking the file system: host paths are taken apart,
 * normalised or turned into DOS form. DosDirectoryOf builds on DosPathOf and DosUpperCase, and
 * ProgramDirectoryProblem measures its result against the string length the program can hold. The
 * functions share no state and can be called in any order.
 */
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
    // A separator is written only once a name follows, so doubled and trailing ones vanish:
    // "/work//main/" gives "\WORK\MAIN". A path without a leading slash gets a backslash too.
    if (afterSeparator || dosPath.empty()) dosPath += '\\';
    afterSeparator = false;
    dosPath += ch;
  }
  return dosPath.empty() ? "\\" : DosUpperCase(dosPath);
}

std::string DosDirectoryOf(const std::string& hostDirectory) {
  return std::string(1, HostRootDrive) + ":" + DosPathOf(hostDirectory);
}

std::string HostParentOf(const std::string& hostPath) {
  const size_t last = hostPath.find_last_not_of('/');
  if (last == std::string::npos) return hostPath;  // the root, or nothing
  const size_t slash = hostPath.rfind('/');
  if (slash == std::string::npos) return "";
  // Separators at the end: the name is empty, the rest is the parent.
  if (slash > last) return hostPath.substr(0, last + 1);
  // The separators before the name go with it; the root stays.
  const size_t end = hostPath.find_last_not_of('/', slash);
  // For "/a//b" the last character before the separators is at 1, which gives "/a".
  return end == std::string::npos ? "/" : hostPath.substr(0, end + 1);
}

std::string HostFileName(const std::string& hostPath) {
  const size_t slash = hostPath.rfind('/');
  return slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
}

std::string LexicallyNormal(const std::string& hostPath) {
  // An empty path leaves here too, which front() on the next line depends on.
  if (hostPath.find_first_not_of('/') == std::string::npos) return hostPath;  // the root
  const bool absolute = hostPath.front() == '/';
  std::vector<std::string> kept;
  bool endsInDirectory = false;  // a separator, "." or a ".." that went: "a/b/.." is "a/"
  // `start` may equal the size: after "a/" one more round sees the empty name at the end and sets
  // endsInDirectory.
  for (size_t start = 0; start <= hostPath.size();) {
    size_t end = hostPath.find('/', start);
    if (end == std::string::npos) end = hostPath.size();
    const std::string name = hostPath.substr(start, end - start);
    start = end + 1;
    if (name.empty()) {
      if (end == hostPath.size()) endsInDirectory = true;  // a separator at the end
    } else if (name == ".") {
      endsInDirectory = true;
    } else if (name == "..") {
      // A ".." that was kept has no known name to take back, so "../../a" stays whole.
      if (!kept.empty() && kept.back() != "..") {
        kept.pop_back();
        endsInDirectory = true;
      } else if (absolute) {
        endsInDirectory = true;  // the root's parent is the root
      } else {
        kept.push_back(name);
        endsInDirectory = false;
      }
    } else {
      kept.push_back(name);
      endsInDirectory = false;
    }
  }
  std::string normal = absolute ? "/" : "";
  for (size_t i = 0; i < kept.size(); ++i) normal += (i > 0 ? "/" : "") + kept[i];
  // The root has its separator already, and a path left empty, as by "a/..", becomes "." below.
  if (endsInDirectory && !kept.empty() && kept.back() != "..") normal += '/';
  return normal.empty() ? "." : normal;
}

std::string ProgramDirectoryProblem(const std::string& hostDirectory,
                                    const std::string& programName) {
  // Joined only to search both at once, so the separator between them does not matter.
  if ((hostDirectory + programName).find('\\') != std::string::npos)
    return "the program's directory " + hostDirectory + " or its name " + programName +
           " holds a backslash, which DOS takes for a separator; move or rename it";
  const std::string dosDirectory = DosDirectoryOf(hostDirectory);
  // The longer of the program's name and the longest menu name decides, so that either fits behind
  // the directory; the 1 added below is the backslash between them.
  const size_t longestName = std::max<size_t>(programName.size(), menus::MenuName::MaxLength);
  if (dosDirectory.size() + 1 + longestName > rt::String::MaxLength)
    return "the path of the program's directory " + hostDirectory + " is too long for DOS (" +
           std::to_string(rt::String::MaxLength - 1 - longestName) + " characters at most)";
  return "";
}

std::string CommandTailOf(const std::vector<std::string>& arguments) {
  std::string tail;
  for (size_t i = 0; i < arguments.size(); ++i) {
    // Arguments are not quoted, so "a b" and "c" give the same tail as "a", "b" and "c".
    if (i > 0) tail += ' ';
    tail += Cp437FromUtf8(arguments[i]);
  }
  return tail;
}

}  // namespace term

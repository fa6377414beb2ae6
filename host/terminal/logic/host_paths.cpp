#include "host/terminal/logic/host_paths.h"

#include "host/terminal/logic/cp437.h"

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

std::string CommandTailOf(const std::vector<std::string>& arguments) {
  std::string tail;
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) tail += ' ';
    tail += Cp437FromUtf8(arguments[i]);
  }
  return tail;
}

}  // namespace term

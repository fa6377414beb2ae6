#include "host/terminal/logic/sgr.h"

namespace term {

namespace {

// The length of the SGR sequence that starts text[at], 0 if none does.
size_t SgrLength(std::string_view text, size_t at) {
  if (at + 1 >= text.size() || text[at] != '\033' || text[at + 1] != '[') return 0;
  for (size_t end = at + 2; end < text.size(); ++end) {
    const char ch = text[end];
    if (ch == 'm') return end + 1 - at;
    if ((ch < '0' || ch > '9') && ch != ';') return 0;
  }
  return 0;
}

}  // namespace

std::string WithJoinedSgr(std::string_view text) {
  // One pass: the run of SGR sequences that goes on to the end. (No
  // sequence holds an ESC, so none of them starts inside another.)
  size_t runStart = std::string_view::npos;
  int runLength = 0;
  for (size_t at = 0; at < text.size();) {
    const size_t length = SgrLength(text, at);
    if (length == 0) {
      runStart = std::string_view::npos;
      runLength = 0;
      ++at;
      continue;
    }
    if (runLength++ == 0) runStart = at;
    at += length;
  }
  if (runLength < 2) return std::string(text);
  std::string joined(text.substr(0, runStart));
  joined.reserve(text.size());
  joined += "\033[";
  for (size_t at = runStart; at < text.size();) {
    const size_t length = SgrLength(text, at);
    if (at != runStart) joined += ';';
    if (length == 3)
      joined += '0';
    else
      joined.append(text, at + 2, length - 3);
    at += length;
  }
  joined += 'm';
  return joined;
}

}  // namespace term

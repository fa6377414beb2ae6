#include "host/terminal/logic/sgr.h"

#include <cstring>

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

void JoinSgr(std::string& codes) {
  const std::string_view text(codes);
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
  if (runLength < 2) return;
  // Joined where they stand: what is written never passes the sequence
  // being read (each after the first gives up three bytes for one ";"),
  // and a sequence's length is read before its first byte is written over.
  size_t written = runStart + 2;
  for (size_t at = runStart; at < codes.size();) {
    const size_t length = SgrLength(codes, at);
    if (at != runStart) codes[written++] = ';';
    if (length == 3) {
      codes[written++] = '0';
    } else {
      std::memmove(&codes[written], &codes[at + 2], length - 3);
      written += length - 3;
    }
    at += length;
  }
  codes[written++] = 'm';
  codes.resize(written);
}

std::string WithJoinedSgr(std::string_view sequences) {
  std::string joined(sequences);
  JoinSgr(joined);
  return joined;
}

}  // namespace term

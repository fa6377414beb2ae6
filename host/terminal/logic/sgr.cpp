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

SgrShape ShapeOf(std::string_view codes) {
  SgrShape shape;
  if (codes.size() > UINT16_MAX) {
    shape.Open = true;
    return shape;
  }
  shape.Size = static_cast<uint16_t>(codes.size());
  // As JoinSgr reads it: the run of sequences that goes on to the end.
  for (size_t at = 0; at < codes.size();) {
    const size_t length = SgrLength(codes, at);
    if (length == 0) {
      shape.RunBytes = shape.RunNumbers = 0;
      shape.RunCount = 0;
      ++at;
      continue;
    }
    shape.RunBytes = static_cast<uint16_t>(shape.RunBytes + length);
    shape.RunNumbers = static_cast<uint16_t>(shape.RunNumbers + (length == 3 ? 1 : length - 3));
    if (shape.RunCount == UINT8_MAX) shape.Open = true;
    ++shape.RunCount;
    at += length;
  }
  // What follows the last ESC: nothing, or "[" and numbers, may become a
  // sequence with the bytes after it. (No sequence holds an ESC.)
  const size_t escape = codes.rfind('\033');
  if (escape != std::string_view::npos) {
    size_t at = escape + 1;
    if (at < codes.size() && codes[at] == '[') {
      ++at;
      while (at < codes.size() && ((codes[at] >= '0' && codes[at] <= '9') || codes[at] == ';'))
        ++at;
    }
    shape.Open |= escape + 1 == codes.size() || (codes[escape + 1] == '[' && at == codes.size());
  }
  return shape;
}

std::string WithJoinedSgr(std::string_view sequences) {
  std::string joined(sequences);
  JoinSgr(joined);
  return joined;
}

}  // namespace term

// Menu files and manuals written on Linux: UTF-8 text and Unix line ends
// read as the code page 437 text with DOS line ends that the program knows.
#pragma once

#include <optional>
#include <string>

#include "host/vpc/virtual_pc.h"

namespace term {

// A line feed ends a line, with or without a carriage return before it, as
// a carriage return alone does; so files with DOS, Unix or mixed line ends
// all read line by line as their editors showed them. A line that is valid
// UTF-8 and holds characters beyond ASCII reads as code page 437: each
// character code page 437 has becomes that character, one byte; any other
// becomes "?"; a byte order mark at the start of the file is dropped. A
// line that is not valid UTF-8 (code page 437 from DOS) keeps its bytes, as
// does a line of plain ASCII.
class LinuxTextCodec : public vpc::TextCodec {
 public:
  bool LineFeedEndsLine() const override { return true; }
  std::optional<std::string> DecodeLine(const std::string& line, bool first,
                                        bool cut) const override;
};

}  // namespace term

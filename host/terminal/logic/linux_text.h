// Menu files and manuals written on Linux: UTF-8 text with Unix line ends
// read as the code page 437 text with DOS line ends that the program knows.
#pragma once

#include <optional>
#include <string>

#include "host/vpc/virtual_pc.h"

namespace term {

// A file that is valid UTF-8 and holds characters beyond ASCII reads as
// code page 437: each character code page 437 has becomes that character,
// one byte; any other becomes "?"; a byte order mark at the start is
// dropped. A file that is not valid UTF-8 (a code page 437 file from DOS)
// keeps its bytes. A file without a single carriage return, as Linux
// editors write them, gets one before each line feed, so that its lines
// end where the editor showed them. A file that needs neither reads
// unchanged.
class LinuxTextCodec : public vpc::TextCodec {
 public:
  std::optional<vpc::DecodedText> Decode(const std::string& bytes) const override;
};

}  // namespace term

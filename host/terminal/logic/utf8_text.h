// Menu files and manuals written on Linux: UTF-8 text read as the code page
// 437 text the program knows.
#pragma once

#include <optional>
#include <string>

#include "host/vpc/virtual_pc.h"

namespace term {

// A file that is valid UTF-8 and holds characters beyond ASCII reads as
// code page 437: each character code page 437 has becomes that character,
// one byte; any other becomes "?"; a byte order mark at the start is
// dropped. A file of ASCII only, or one that is not valid UTF-8 (a code
// page 437 file from DOS), reads unchanged.
class Utf8TextCodec : public vpc::TextCodec {
 public:
  std::optional<vpc::DecodedText> Decode(const std::string& bytes) const override;
};

}  // namespace term

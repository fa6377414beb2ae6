// The DOS side of the state record (tests/dosbox/record_layout.h): taken
// from the real machine and appended to a file.
#pragma once

#include <cstdint>

#include "tests/dosbox/record_layout.h"

namespace helper {

// Fills `record` (record::Size bytes) from video memory, the BIOS and the
// VGA's registers.
void TakeRecord(uint8_t* record);
// Appends it to the file (created when missing); false when DOS refused.
bool AppendRecord(const char* path, const uint8_t* record);

// The words of the command tail, each zero-terminated in `text`.
struct CommandWords {
  char text[128];
  uint8_t count = 0;
  const char* word[64];
  CommandWords();
};

// A hexadecimal word; false when `text` is not one.
bool ParseHexWord(const char* text, uint16_t& value);

// Writes a line to standard output.
void Say(const char* text);

}  // namespace helper

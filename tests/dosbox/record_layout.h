// The state record that the DOSBox test helpers write and the virtual PC
// replay writes and compares: what a PC shows and holds at one moment.
// All words are little-endian.
#pragma once

#include <cstdint>

namespace record {

constexpr uint16_t Columns = 80;
constexpr uint16_t Rows = 25;

constexpr uint16_t CellsAt = 0;              // Columns x Rows words, row by row
constexpr uint16_t CursorPositionAt = 4000;  // word: row high, column low
constexpr uint16_t CursorTypeAt = 4002;      // word: start line high, end line low
constexpr uint16_t DacAt = 4004;             // 256 x red, green, blue (0-63)
constexpr uint16_t WaitingKeysAt = 4772;     // word: keystrokes in the BIOS ring
constexpr uint16_t KeysAt = 4774;            // 15 words, head first, the rest 0
constexpr uint16_t VideoModeAt = 4804;       // byte
constexpr uint16_t BlinkingAt = 4805;        // byte: 1 blinking, 0 bright backgrounds
constexpr uint16_t Size = 4806;

constexpr uint16_t MaxKeys = 15;

}  // namespace record

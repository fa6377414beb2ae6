// Select Graphic Rendition sequences (ESC [ numbers m), the codes that
// set a terminal's style.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace term {

// `sequences` with the SGR sequences that end it (two or more, and
// nothing else after them) joined into one: the same settings in fewer
// bytes. What comes before them (a character set choice) stays.
std::string WithJoinedSgr(std::string_view sequences);
// The same, in place.
void JoinSgr(std::string& codes);

// What JoinSgr makes of a piece of codes put after others: its size, and
// the SGR sequences that end it.
struct SgrShape {
  uint16_t Size = 0;
  uint16_t RunBytes = 0;    // of the sequences that end it
  uint16_t RunNumbers = 0;  // their bytes between "ESC [" and "m" ("0" for none)
  uint8_t RunCount = 0;
  // It ends in what the piece after it could make an SGR sequence (an
  // ESC, or ESC [ and numbers), or it is too long to be shaped.
  bool Open = false;
  bool AllRun() const { return RunBytes == Size; }
};
SgrShape ShapeOf(std::string_view codes);

// The size of pieces put together and joined (JoinSgr), worked out from
// their shapes without putting them together.
class JoinedSize {
 public:
  void Add(const SgrShape& piece) {
    if (piece.Size == 0) return;
    open_ |= piece.Open;
    total_ += piece.Size;
    if (!piece.AllRun()) runBytes_ = runNumbers_ = runCount_ = 0;
    runBytes_ += piece.RunBytes;
    runNumbers_ += piece.RunNumbers;
    runCount_ += piece.RunCount;
  }
  // Known unless a piece was open.
  bool Known() const { return !open_; }
  size_t Size() const {
    return runCount_ < 2 ? total_ : total_ - runBytes_ + 3 + runNumbers_ + (runCount_ - 1);
  }

 private:
  size_t total_ = 0, runBytes_ = 0, runNumbers_ = 0, runCount_ = 0;
  bool open_ = false;
};

}  // namespace term

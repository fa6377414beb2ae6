// PRNFILE.COM file: makes the file, opened for reading only, the standard
// printer (handle 4) of the command interpreter that started it, and so of
// every program that it starts afterwards. The device information of a
// disk file says ready, and every write on it fails: a printer that
// refuses what it is sent while it reports ready.
#include "host/dos/bios.h"
#include "tests/dosbox/helpers/state_record.h"

namespace {

constexpr uint16_t ParentPspAt = 0x16;    // the parent's PSP segment
constexpr uint16_t HandleTableAt = 0x34;  // far pointer to the handle table
constexpr uint8_t StdPrinterHandle = 4;
constexpr uint8_t UnusedEntry = 0xFF;

// The address of entry `handle` of the handle table of the PSP at `psp`.
void TableEntry(uint16_t psp, uint8_t handle, uint16_t& segment, uint16_t& offset) {
  offset = static_cast<uint16_t>(dos::PeekWord(psp, HandleTableAt) + handle);
  segment = dos::PeekWord(psp, HandleTableAt + 2);
}

}  // namespace

extern "C" [[noreturn]] void ComMain() {
  helper::CommandWords words;
  uint8_t code = 0;
  dos::Registers r;
  if (words.count != 1) {
    helper::Say("usage: PRNFILE file\r\n");
    code = 1;
  } else {
    r.ax = 0x3D00;  // open for reading
    r.dx = dos::Offset(words.word[0]);
    dos::Dos(r);
    if (r.carry) {
      helper::Say("PRNFILE: cannot open the file\r\n");
      code = 1;
    } else {
      const uint16_t own = dos::OwnSegment();
      uint16_t ownSegment, ownOffset, parentSegment, parentOffset;
      TableEntry(own, static_cast<uint8_t>(r.ax), ownSegment, ownOffset);
      TableEntry(dos::PeekWord(own, ParentPspAt), StdPrinterHandle, parentSegment, parentOffset);
      // The open file passes to the parent's handle 4; this program's end
      // does not close it.
      dos::PokeByte(parentSegment, parentOffset, dos::PeekByte(ownSegment, ownOffset));
      dos::PokeByte(ownSegment, ownOffset, UnusedEntry);
    }
  }
  r.ax = static_cast<uint16_t>(0x4C00 | code);
  dos::Dos(r);
  __builtin_unreachable();
}

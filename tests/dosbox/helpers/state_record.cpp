/*
 * Captures the state of a DOS text screen and keyboard in a record of fixed layout, and gives
 * small DOS programs their command words and messages. TakeRecord fills the caller's buffer from
 * video memory, BIOS data and VGA registers; AppendRecord then writes that buffer behind earlier
 * records. The command tail is copied out of the program's own PSP, so the word pointers stay
 * valid only as long as their CommandWords object.
 */
#include "tests/dosbox/helpers/state_record.h"

#include "host/dos/bios.h"
#include "screen/pc.h"

namespace helper {

namespace {

using dos::BiosDataSegment;
using dos::Registers;

void PutWord(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

// A BIOS that knows function 1Ah answers 1Ah in al; only then does bl hold a display code, 7 or 8
// for a VGA.
bool IsVga() {
  Registers r;
  r.ax = 0x1A00;
  dos::Video(r);
  uint8_t active = static_cast<uint8_t>(r.bx);
  return static_cast<uint8_t>(r.ax) == 0x1A && (active == 7 || active == 8);
}

// The VGA's attribute controller knows; older adapters leave it to the
// BIOS's copy of the mode control register.
bool Blinking(bool vga) {
  if (!vga) return (dos::PeekByte(BiosDataSegment, pc::BiosModeControl) & pc::BlinkBit) != 0;
  uint16_t status = static_cast<uint16_t>(dos::PeekWord(BiosDataSegment, pc::BiosCrtcPort) + 6);
  dos::InByte(status);        // the controller's flip-flop to the index
  dos::OutByte(0x3C0, 0x30);  // mode control register, display kept on
  uint8_t mode = dos::InByte(0x3C1);
  // Resets the flip-flop again, so that 0x20 is taken as an index; its bit 5 keeps the display on.
  dos::InByte(status);
  dos::OutByte(0x3C0, 0x20);
  return (mode & 0x08) != 0;
}

}  // namespace

void TakeRecord(uint8_t* record) {
  uint8_t mode = dos::PeekByte(BiosDataSegment, pc::BiosVideoMode);
  // The page offset in bytes becomes paragraphs: 0x1000 in a colour mode gives segment 0xB900.
  uint16_t video = static_cast<uint16_t>((mode == 7 ? 0xB000 : 0xB800) +
                                         dos::PeekWord(BiosDataSegment, pc::BiosPageOffset) / 16);
  dos::MoveWords(video, 0, dos::OwnSegment(), dos::Offset(record + record::CellsAt),
                 record::Columns * record::Rows);

  Registers r;
  r.ax = 0x0300;
  r.bx = static_cast<uint16_t>(dos::PeekByte(BiosDataSegment, pc::BiosActivePage) << 8);
  dos::Video(r);
  PutWord(record + record::CursorPositionAt, r.dx);
  PutWord(record + record::CursorTypeAt, r.cx);

  bool vga = IsVga();
  // Without a VGA these bytes stay zero, whatever the buffer held.
  for (uint16_t i = 0; i < 768; ++i) record[record::DacAt + i] = 0;
  if (vga) {
    Registers dac;
    dac.ax = 0x1017;
    dac.bx = 0;
    dac.cx = 256;
    dac.dx = dos::Offset(record + record::DacAt);
    dos::Video(dac);
  }

  uint16_t head = dos::PeekWord(BiosDataSegment, pc::BiosKeyboardHead);
  uint16_t tail = dos::PeekWord(BiosDataSegment, pc::BiosKeyboardTail);
  uint16_t waiting = 0;
  for (uint16_t i = 0; i < record::MaxKeys * 2; ++i) record[record::KeysAt + i] = 0;
  // Equal pointers mean an empty ring. Only local copies move, so the keystrokes remain for the
  // next reader.
  while (head != tail && waiting < record::MaxKeys) {
    PutWord(record + record::KeysAt + 2 * waiting, dos::PeekWord(BiosDataSegment, head));
    ++waiting;
    head = head == pc::BiosKeyboardRingLast ? pc::BiosKeyboardRingFirst
                                            : static_cast<uint16_t>(head + 2);
  }
  PutWord(record + record::WaitingKeysAt, waiting);
  record[record::VideoModeAt] = mode;
  record[record::BlinkingAt] = Blinking(vga) ? 1 : 0;
}

bool AppendRecord(const char* path, const uint8_t* record) {
  Registers r;
  r.ax = 0x3D02;
  r.dx = dos::Offset(path);
  dos::Dos(r);
  if (r.carry) {
    r = Registers();
    // Creating truncates an existing file, so it comes only after opening has failed.
    r.ax = 0x3C00;
    r.dx = dos::Offset(path);
    dos::Dos(r);
    if (r.carry) return false;
  }
  uint16_t handle = r.ax;
  r = Registers();
  r.ax = 0x4202;  // to the end
  r.bx = handle;
  dos::Dos(r);
  r = Registers();
  r.ax = 0x4000;
  r.bx = handle;
  r.cx = record::Size;
  r.dx = dos::Offset(record);
  dos::Dos(r);
  // A full disk can give a short count with carry clear, so both are checked.
  bool written = !r.carry && r.ax == record::Size;
  r = Registers();
  r.ax = 0x3E00;
  r.bx = handle;
  dos::Dos(r);
  return written;
}

CommandWords::CommandWords() : text{} {
  uint8_t length = dos::PeekByte(dos::OwnSegment(), 0x80);
  if (length > 127) length = 127;
  bool inWord = false;
  for (uint8_t i = 0; i < length; ++i) {
    char ch = static_cast<char>(dos::PeekByte(dos::OwnSegment(), static_cast<uint16_t>(0x81 + i)));
    if (ch == ' ' || ch == '\t') {
      inWord = false;
      continue;
    }
    // Blanks are skipped, leaving the zeros that end each word: " A BC" gives words at text + 1
    // and text + 3. At 127 characters the last byte still stays zero.
    text[i] = ch;
    if (!inWord && count < 64) word[count++] = text + i;
    inWord = true;
  }
}

// "1F" gives 1, then 1 * 16 + 15 = 31. An empty text fails, and value is overwritten even on
// failure.
bool ParseHexWord(const char* text, uint16_t& value) {
  value = 0;
  uint8_t digits = 0;
  for (; *text != '\0'; ++text, ++digits) {
    char ch = *text;
    uint8_t digit;
    if (ch >= '0' && ch <= '9')
      digit = static_cast<uint8_t>(ch - '0');
    else if (ch >= 'A' && ch <= 'F')
      digit = static_cast<uint8_t>(ch - 'A' + 10);
    else if (ch >= 'a' && ch <= 'f')
      digit = static_cast<uint8_t>(ch - 'a' + 10);
    else
      return false;
    value = static_cast<uint16_t>(value << 4 | digit);
  }
  return digits >= 1 && digits <= 4;
}

void Say(const char* text) {
  uint16_t length = 0;
  while (text[length] != '\0') ++length;
  Registers r;
  r.ax = 0x4000;
  // Handle 1 follows redirection of standard output.
  r.bx = 1;
  r.cx = length;
  r.dx = dos::Offset(text);
  dos::Dos(r);
}

}  // namespace helper

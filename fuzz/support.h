// What the fuzz targets on the virtual PC share: a machine with the
// program in C:\TOLKAR on a scratch directory, a host that answers the
// program's waits, running program code after the start-up, and the
// model of how the run time reads text lines.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/vpc/virtual_pc.h"

namespace fuzzing {

// The screen at a wait for a keystroke.
struct Screen {
  std::vector<uint16_t> Cells;  // 80 x 25, row by row
  uint16_t Cell(int col, int row) const { return Cells[(row - 1) * 80 + (col - 1)]; }
  std::string Row(int row) const;
  bool Shows(const std::string& text) const;
};
Screen ScreenOf(vpc::VirtualPc& pc);

// Thrown when the program waits for more keystrokes than a run may take:
// a program that never ends.
struct TooManyWaits {};

// Mouse actions among the keystrokes of a script: words that no keystroke
// is (scan codes E0h and up), the action in bits 11-12 and the cell's index
// (row by row from 0) in bits 0-10.
enum class MouseKind : uint8_t { LeftClick, RightClick, WheelUp, WheelDown };
constexpr uint16_t MouseMarker = 0xE000;
constexpr bool IsMouseAction(uint16_t word) { return (word & MouseMarker) == MouseMarker; }
uint16_t MouseAction(MouseKind kind, int col, int row);
// Carries out a script's mouse action on the machine's mouse.
void DoMouseAction(vpc::VirtualPc& pc, uint16_t action);

// Types the given keystrokes (or does the mouse actions), one per wait,
// then `fallback` for every further wait up to `maxWaits` waits. Time
// passes only virtually.
class ScriptedHost : public vpc::Host {
 public:
  ScriptedHost(std::vector<uint16_t> keys, uint16_t fallback, size_t maxWaits);
  void WaitForKeystroke(vpc::VirtualPc& pc) override;
  void PassTime(vpc::VirtualPc& pc, uint16_t milliseconds) override;
  void Poll(vpc::VirtualPc&) override {}

  // The waits so far, and the screen at the first and at the last of them.
  size_t WaitCount() const { return waits_; }
  const Screen& FirstWait() const { return first_; }
  const Screen& LastWait() const { return last_; }
  // The keystroke typed at the last wait (0 before the first).
  uint16_t LastKey() const { return lastKey_; }

 private:
  std::vector<uint16_t> keys_;
  uint16_t fallback_;
  size_t maxWaits_;
  size_t waits_ = 0;
  Screen first_, last_;
  uint16_t lastKey_ = 0;
};

// A fresh virtual PC whose drive C: is a scratch directory of the process
// (emptied for each machine), with the program in C:\TOLKAR.
class Machine {
 public:
  explicit Machine(vpc::Display display);
  ~Machine();

  static constexpr const char* ProgramDir = "C:\\TOLKAR";
  const std::filesystem::path& HostProgramDir() const { return programDir_; }
  void WriteProgramFile(const std::string& name, const std::string& bytes) const;
  // Puts something that is not a regular file in the place of a program
  // file: a FIFO, or a symbolic link to /dev/zero.
  enum class Special { Fifo, LinkToZero };
  void MakeSpecialProgramFile(const std::string& name, Special kind) const;
  std::string ReadHostFile(const std::filesystem::path& path) const;

  // Runs the whole program with this command tail; returns the exit code.
  uint8_t RunProgram(const std::string& commandTail);
  // Runs `body` after the program's start-up (as the program's main line
  // has it before it dispatches): the exit code when the program ended,
  // nullopt when the body returned.
  std::optional<uint8_t> Run(const std::function<void()>& body);

  // What the machine's DOS gives for reading a file: nullopt when it cannot
  // be opened; `readFault` set when reading it fails.
  struct FileBytes {
    std::string Bytes;
    bool ReadFault = false;
  };
  std::optional<FileBytes> ReadThroughDos(const std::string& dosPath);

  vpc::VirtualPc pc;

 private:
  std::filesystem::path root_;
  std::filesystem::path programDir_;
};

// Writes TOLKAR.TXT (parts[0]) and the further files of the input, each
// part "<name>\n<bytes>", into the program directory; returns the names
// written, TOLKAR.TXT first.
std::vector<std::string> WriteMenuFiles(const Machine& machine,
                                        const std::vector<std::string>& parts);

// File names for the scratch directory: the bytes that a DOS name and a
// host name may both hold, cut to 12; empty when none is left.
std::string SafeFileName(const std::string& name);

// The run time's reading of text lines (CR ends a line and takes a LF
// right after it; Ctrl-Z or the end ends the text), written independently
// of the program's text files, as the oracle of the readers.
class TextModel {
 public:
  explicit TextModel(const std::string& bytes);
  // The next line, its first `capacity` characters.
  std::string ReadLine(size_t capacity);
  bool AtEnd() const { return pos_ >= text_.size(); }

 private:
  std::string text_;
  size_t pos_ = 0;
};

// The reference reading of a menu file: title, items and descriptions as
// split at the first comma, the item count (-1 for an empty title line),
// the widest text and every item's command block.
struct MenuModel {
  std::vector<std::string> Text, Description;  // entry 0: the title
  int Count = 0;
  size_t Widest = 0;
  std::vector<std::vector<std::string>> Blocks;  // lines before the ending empty one
};
MenuModel ReadMenuModel(const std::string& bytes);

// Capitals for a to z only.
std::string Upper(std::string text);

// A keystroke for each input byte: below 20h one of the keys the menus
// know (Enter, Esc, the arrows...) or do not know; otherwise the character.
uint16_t KeystrokeOfByte(uint8_t byte);

// Splits input bytes at a separator.
std::vector<std::string> Split(const std::string& bytes, const std::string& separator);

}  // namespace fuzzing

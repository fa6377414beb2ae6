// tolkar_replay: runs the program on the virtual PC as a DOSBox run ran it
// on the real DOS machine, and compares the two cell by cell.
//
//   tolkar_replay [--mono] [--end] [--eat] [--banner] [--mouse] [--refusing-printer] [--program PATH] RECORDS DIRECTORY TAIL [KEY...]
//
// RECORDS is the file of state records (tests/dosbox/record_layout.h) that
// the DOSBox run wrote: the machine before the program (KEYFEED.COM), one at
// each wait for a keystroke, and with --end one more after the program
// (PROBE.COM). DIRECTORY is a copy of the directory that DOSBox mounted as
// C:, as it was before the run, with its root current; PATH the program's
// DOS path (C:\TOLKAR.COM unless given); TAIL the command tail; KEYs the
// keystroke words that KEYFEED typed, in hexadecimal, and the clicks it
// made (Lcol,row or Rcol,row).
//
// The virtual PC starts from the first record (screen, cursor, colour
// registers, blinking), answers each wait with the next key and records as
// KEYFEED did. With --eat it refuses every cell block from the first wait
// on, as DOS does once KEYFEED EAT has taken its memory. With --banner the
// program's first look at an empty keyboard ring without waiting (a menu's
// banner) is answered as a wait, as KEYFEED BANNER does. With --mouse the
// machine has DOSBox's mouse driver, as KEYFEED MOUSE leaves it to the
// program, and the program must never touch the cell under the pointer
// while the pointer shows. With --refusing-printer the printer says ready and fails every write, as the
// read-only file that PRNFILE makes the standard printer does. Exit code 0
// when every record matches, 1 otherwise (the differences on standard output),
// 2 for a usage error.
//
// Single records:
//   tolkar_replay --show RECORDS K         the screen of record K, in UTF-8
//   tolkar_replay --dac RECORDS K REG      DAC register REG (hexadecimal): R,G,B
//   tolkar_replay --cell RECORDS K COL ROW the cell there, in hexadecimal
//   tolkar_replay --waiting RECORDS K      the keystrokes left in the BIOS ring
//   tolkar_replay --same RECORDS K L [COL ROW]...
//                                          exit code 0 when the screens and
//                                          cursors of records K and L agree
//                                          (but for the cells named)
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "host/terminal/logic/cp437.h"
#include "host/vpc/virtual_pc.h"
#include "shell/program.h"
#include "tests/dosbox/record_layout.h"

namespace {

using Record = std::vector<uint8_t>;

uint16_t WordAt(const Record& r, size_t at) {
  return static_cast<uint16_t>(r[at] | r[at + 1] << 8);
}

void PutWord(Record& r, size_t at, uint16_t value) {
  r[at] = static_cast<uint8_t>(value);
  r[at + 1] = static_cast<uint8_t>(value >> 8);
}

Record TakeRecord(vpc::VirtualPc& pc) {
  Record r(record::Size, 0);
  for (int row = 1; row <= record::Rows; ++row)
    for (int col = 1; col <= record::Columns; ++col)
      PutWord(r, record::CellsAt + 2 * ((row - 1) * record::Columns + (col - 1)),
              pc.Cell(col, row));
  PutWord(r, record::CursorPositionAt, pc.CursorPosition());
  PutWord(r, record::CursorTypeAt, pc.CursorType());
  bool dac = vpc::HasDac(pc.DisplayKind());
  for (int reg = 0; reg < 256 && dac; ++reg) {
    pc::DacColour colour = pc.Dac(static_cast<uint8_t>(reg));
    r[record::DacAt + 3 * reg] = colour.Red;
    r[record::DacAt + 3 * reg + 1] = colour.Green;
    r[record::DacAt + 3 * reg + 2] = colour.Blue;
  }
  std::vector<uint16_t> ring = pc.KeyboardRing();
  PutWord(r, record::WaitingKeysAt, static_cast<uint16_t>(ring.size()));
  for (size_t i = 0; i < ring.size() && i < record::MaxKeys; ++i)
    PutWord(r, record::KeysAt + 2 * i, ring[i]);
  r[record::VideoModeAt] = pc.VideoMode();
  r[record::BlinkingAt] = pc.Blinking() ? 1 : 0;
  return r;
}

// The machine as the record shows it.
void StartFrom(vpc::VirtualPc& pc, const Record& r) {
  for (int row = 1; row <= record::Rows; ++row)
    for (int col = 1; col <= record::Columns; ++col)
      pc.SetCell(col, row,
                 WordAt(r, record::CellsAt + 2 * ((row - 1) * record::Columns + (col - 1))));
  pc.SetCursorPosition(WordAt(r, record::CursorPositionAt));
  pc.SetCursorType(WordAt(r, record::CursorTypeAt));
  for (int reg = 0; reg < 256; ++reg)
    pc.WriteDacRegister(static_cast<uint8_t>(reg),
                        {r[record::DacAt + 3 * reg], r[record::DacAt + 3 * reg + 1],
                         r[record::DacAt + 3 * reg + 2]});
  pc.SetBlinking(r[record::BlinkingAt] != 0);
}

// What KEYFEED did at a wait: typed a keystroke, or clicked a cell.
struct Answer {
  uint16_t Keystroke = 0;
  int Button = -1;  // pc::MouseLeftButton or pc::MouseRightButton for a click
  int Column = 0, Row = 0;
};

// A keystroke word in hexadecimal, or Lcol,row / Rcol,row.
Answer ParseAnswer(const std::string& word) {
  Answer answer;
  if (!word.empty() && (word[0] == 'L' || word[0] == 'R')) {
    answer.Button = word[0] == 'L' ? pc::MouseLeftButton : pc::MouseRightButton;
    size_t comma = word.find(',');
    answer.Column = std::stoi(word.substr(1, comma - 1));
    answer.Row = std::stoi(word.substr(comma + 1));
  } else {
    answer.Keystroke = static_cast<uint16_t>(std::stoul(word, nullptr, 16));
  }
  return answer;
}

class ReplayHost : public vpc::Host {
 public:
  ReplayHost(std::vector<Answer> keys, bool eat, bool banner)
      : keys_(std::move(keys)), eat_(eat), banner_(banner) {}
  std::vector<Record> Records;
  bool Starved = false;

  void WaitForKeystroke(vpc::VirtualPc& pc) override {
    if (eat_) pc.RefuseCellBlocks();
    Records.push_back(TakeRecord(pc));
    if (next_ >= keys_.size()) {
      Starved = true;
      throw vpc::KeyboardStarved{};
    }
    const Answer& answer = keys_[next_++];
    if (answer.Button < 0)
      pc.TypeKey(answer.Keystroke);
    else
      pc.ClickMouse(answer.Column, answer.Row, static_cast<uint16_t>(answer.Button));
  }
  void PassTime(vpc::VirtualPc& pc, uint16_t milliseconds) override {
    pc.AdvanceClock(milliseconds);
  }
  void Poll(vpc::VirtualPc& pc) override {
    if (!banner_ || next_ >= keys_.size() || !pc.KeyboardRing().empty()) return;
    banner_ = false;
    WaitForKeystroke(pc);
  }

 private:
  std::vector<Answer> keys_;
  bool eat_;
  bool banner_;  // until the look that it answers
  size_t next_ = 0;
};

std::string RowText(const Record& r, int row) {
  std::string text;
  for (int col = 0; col < record::Columns; ++col) {
    uint8_t ch = r[record::CellsAt + 2 * ((row - 1) * record::Columns + col)];
    text += ch >= 32 && ch < 127 ? static_cast<char>(ch) : ch == 0 ? '.' : '#';
  }
  return text;
}

std::vector<Record> ReadRecords(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  std::vector<Record> records;
  if (bytes.size() % record::Size != 0) return records;
  for (size_t at = 0; at < bytes.size(); at += record::Size)
    records.emplace_back(bytes.begin() + static_cast<long>(at),
                         bytes.begin() + static_cast<long>(at + record::Size));
  return records;
}

// Rows as the PC shows them, trailing blanks removed.
void Show(const Record& r) {
  for (int row = 1; row <= record::Rows; ++row) {
    std::string line;
    for (int col = 0; col < record::Columns; ++col)
      term::AppendUtf8(line,
                       term::GlyphOf(r[record::CellsAt + 2 * ((row - 1) * record::Columns + col)]));
    while (!line.empty() && line.back() == ' ') line.pop_back();
    std::cout << line << "\n";
  }
}

std::string Hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

// Prints what differs; true when nothing does.
bool Compare(const std::string& what, const Record& dos, const Record& vpc) {
  std::ostringstream out;
  for (int row = 1; row <= record::Rows; ++row) {
    std::string attrs;
    bool differs = false;
    for (int col = 0; col < record::Columns; ++col) {
      size_t at = record::CellsAt + 2 * ((row - 1) * record::Columns + col);
      if (dos[at] != vpc[at]) differs = true;
      if (dos[at + 1] != vpc[at + 1]) {
        differs = true;
        if (attrs.size() < 60)
          attrs += " col " + std::to_string(col + 1) + ": DOS " + Hex(dos[at + 1], 2) +
                   " virtual PC " + Hex(vpc[at + 1], 2) + ";";
      }
    }
    if (!differs) continue;
    out << "  row " << row << "\n    DOS        '" << RowText(dos, row) << "'\n    virtual PC '"
        << RowText(vpc, row) << "'\n";
    if (!attrs.empty()) out << "    attributes:" << attrs << "\n";
  }
  auto word = [&](const char* name, size_t at) {
    if (WordAt(dos, at) != WordAt(vpc, at))
      out << "  " << name << ": DOS " << Hex(WordAt(dos, at), 4) << ", virtual PC "
          << Hex(WordAt(vpc, at), 4) << "\n";
  };
  word("cursor position", record::CursorPositionAt);
  word("cursor type", record::CursorTypeAt);
  for (int reg = 0; reg < 256; ++reg) {
    size_t at = record::DacAt + 3 * reg;
    if (dos[at] != vpc[at] || dos[at + 1] != vpc[at + 1] || dos[at + 2] != vpc[at + 2])
      out << "  DAC register " << Hex(reg, 2) << ": DOS " << int{dos[at]} << "," << int{dos[at + 1]}
          << "," << int{dos[at + 2]} << ", virtual PC " << int{vpc[at]} << "," << int{vpc[at + 1]}
          << "," << int{vpc[at + 2]} << "\n";
  }
  word("keystrokes waiting", record::WaitingKeysAt);
  for (size_t i = 0; i < record::MaxKeys; ++i) word("waiting keystroke", record::KeysAt + 2 * i);
  if (dos[record::VideoModeAt] != vpc[record::VideoModeAt])
    out << "  video mode: DOS " << int{dos[record::VideoModeAt]} << ", virtual PC "
        << int{vpc[record::VideoModeAt]} << "\n";
  if (dos[record::BlinkingAt] != vpc[record::BlinkingAt])
    out << "  blinking: DOS " << int{dos[record::BlinkingAt]} << ", virtual PC "
        << int{vpc[record::BlinkingAt]} << "\n";
  if (out.str().empty()) return true;
  std::cout << what << " differs:\n" << out.str();
  return false;
}

// The questions about single records (--show, --dac, --waiting, --same).
int AskRecords(const std::vector<std::string>& args) {
  std::vector<Record> records = ReadRecords(args[1]);
  auto record = [&](const std::string& which) -> const Record* {
    size_t k = std::stoul(which);
    if (k < records.size()) return &records[k];
    std::cerr << args[1] << " holds " << records.size() << " records, not record " << k << "\n";
    return nullptr;
  };
  const Record* r = record(args[2]);
  if (r == nullptr) return 1;
  if (args[0] == "--show") {
    Show(*r);
  } else if (args[0] == "--dac" && args.size() == 4) {
    size_t at = record::DacAt + 3 * (std::stoul(args[3], nullptr, 16) & 0xFF);
    std::cout << int{(*r)[at]} << "," << int{(*r)[at + 1]} << "," << int{(*r)[at + 2]} << "\n";
  } else if (args[0] == "--cell" && args.size() == 5) {
    size_t at = record::CellsAt +
                2 * ((std::stoul(args[4]) - 1) * record::Columns + (std::stoul(args[3]) - 1));
    std::cout << Hex(WordAt(*r, at), 4) << "\n";
  } else if (args[0] == "--waiting") {
    std::cout << WordAt(*r, record::WaitingKeysAt) << "\n";
  } else if (args[0] == "--same" && args.size() % 2 == 0) {
    const Record* other = record(args[3]);
    if (other == nullptr) return 1;
    Record a(r->begin(), r->begin() + record::DacAt),
        b(other->begin(), other->begin() + record::DacAt);
    for (size_t i = 4; i + 1 < args.size(); i += 2) {
      size_t at = record::CellsAt +
                  2 * ((std::stoul(args[i + 1]) - 1) * record::Columns + (std::stoul(args[i]) - 1));
      PutWord(a, at, 0);
      PutWord(b, at, 0);
    }
    return a == b ? 0 : 1;
  } else {
    return 2;
  }
  return 0;
}

int Usage() {
  std::cerr << "usage: tolkar_replay [--mono] [--end] [--eat] [--banner] [--mouse] "
               "[--refusing-printer] [--program PATH] RECORDS DIRECTORY TAIL [KEY...]\n"
               "       tolkar_replay --show|--waiting RECORDS K\n"
               "       tolkar_replay --dac RECORDS K REG\n"
               "       tolkar_replay --cell RECORDS K COL ROW\n"
               "       tolkar_replay --same RECORDS K L [COL ROW]...\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() >= 3 && (args[0] == "--show" || args[0] == "--dac" || args[0] == "--cell" ||
                           args[0] == "--waiting" || args[0] == "--same")) {
    int result = AskRecords(args);
    return result == 2 ? Usage() : result;
  }
  bool mono = false, end = false, eat = false, banner = false, refusingPrinter = false,
       mouse = false;
  std::string program = "C:\\TOLKAR.COM";
  while (!args.empty() && args.front().rfind("--", 0) == 0) {
    if (args.front() == "--mono") {
      mono = true;
    } else if (args.front() == "--end") {
      end = true;
    } else if (args.front() == "--eat") {
      eat = true;
    } else if (args.front() == "--banner") {
      banner = true;
    } else if (args.front() == "--mouse") {
      mouse = true;
    } else if (args.front() == "--refusing-printer") {
      refusingPrinter = true;
    } else if (args.front() == "--program" && args.size() > 1) {
      args.erase(args.begin());
      program = args.front();
    } else {
      return Usage();
    }
    args.erase(args.begin());
  }
  if (args.size() < 3) return Usage();
  std::vector<Answer> keys;
  for (size_t i = 3; i < args.size(); ++i) keys.push_back(ParseAnswer(args[i]));

  std::vector<Record> dos = ReadRecords(args[0]);
  if (dos.empty()) {
    std::cout << args[0] << ": no state records\n";
    return 1;
  }

  vpc::VirtualPc machine(mono ? vpc::Display::Monochrome : vpc::Display::ColourVga);
  machine.MapDrive('C', args[1]);
  machine.SetCurrentDrive('C');
  machine.SetCurrentDirectory('C', "\\");
  machine.SetCommandLine(program, args[2]);
  if (refusingPrinter) machine.SetPrinterState(vpc::PrinterState::FaultsWhileReady);
  // DOSBox's own driver: no wheel, its text pointer in video memory.
  if (mouse) machine.InstallMouse(false, true);
  StartFrom(machine, dos.front());
  ReplayHost host(keys, eat, banner);
  machine.SetHost(&host);
  uint8_t exitCode = 0;
  try {
    exitCode = vpc::RunOn(machine, shell::ProgramEntry);
  } catch (const vpc::KeyboardStarved&) {
  }
  machine.SetHost(nullptr);
  std::vector<Record> replayed = {dos.front()};
  replayed.insert(replayed.end(), host.Records.begin(), host.Records.end());
  if (end && !host.Starved) replayed.push_back(TakeRecord(machine));

  bool same = true;
  if (host.Starved) {
    std::cout << "the virtual PC waited for a keystroke after the last one\n";
    same = false;
  }
  if (exitCode != 0) {
    std::cout << "the virtual PC ended the program with exit code " << int{exitCode} << "\n";
    same = false;
  }
  if (replayed.size() != dos.size()) {
    std::cout << "DOS wrote " << dos.size() << " records, the virtual PC " << replayed.size()
              << " (the first is the machine before the program"
              << (end ? ", the last after it" : "") << ")\n";
    same = false;
  }
  for (size_t i = 1; i < dos.size() && i < replayed.size(); ++i) {
    bool last = end && i + 1 == dos.size();
    std::string what = last ? "the machine after the program" : "wait " + std::to_string(i);
    same = Compare(what, dos[i], replayed[i]) && same;
  }
  if (machine.PointerCellTouches() != 0) {
    std::cout << "the program read or wrote the cell under the mouse pointer "
              << machine.PointerCellTouches() << " times while the pointer showed\n";
    same = false;
  }
  if (same) std::cout << "DOS and the virtual PC agree on " << dos.size() << " records\n";
  return same ? 0 : 1;
}

/*
 * Supplies the machine, the scripted user and the reference readers that the fuzz targets build
 * on. A Machine maps drive C: to a scratch directory, and RunProgram or Run executes program code
 * on it while a ScriptedHost answers each wait with the next word of its script. TextModel and
 * ReadMenuModel work out from the raw bytes what a menu file should read as. The scratch directory
 * and the two variables behind Run are shared by the whole process, so use one Machine at a time
 * and do not nest calls of Run.
 */
#include "fuzz/support.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "shell/program.h"

namespace fuzzing {

// Drops the attribute in the high byte. The result is 80 characters long, trailing spaces
// included, so positions in it are columns less 1.
std::string Screen::Row(int row) const {
  std::string text;
  for (int col = 1; col <= 80; ++col) text += static_cast<char>(Cell(col, row) & 0xFF);
  return text;
}

bool Screen::Shows(const std::string& text) const {
  for (int row = 1; row <= 25; ++row)
    if (Row(row).find(text) != std::string::npos) return true;
  return false;
}

Screen ScreenOf(vpc::VirtualPc& pc) {
  Screen screen;
  // The cells are stored by index below, so the vector needs its full size first; column 80 of row
  // 25 is index 1999.
  screen.Cells.resize(80 * 25);
  // As an observer sees it, not through the program's own reads.
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col)
      screen.Cells[(row - 1) * 80 + (col - 1)] = pc.Cell(col, row);
  return screen;
}

ScriptedHost::ScriptedHost(std::vector<uint16_t> keys, uint16_t fallback, size_t maxWaits)
    : keys_(std::move(keys)), fallback_(fallback), maxWaits_(maxWaits) {}

void ScriptedHost::WaitForKeystroke(vpc::VirtualPc& pc) {
  // Tested before anything is changed, so after the throw the count, last screen and last key
  // still describe the last wait that was answered.
  if (waits_ >= maxWaits_) throw TooManyWaits{};
  // Taken before the key is typed: this is the screen the program showed when it asked, not its
  // reaction.
  last_ = ScreenOf(pc);
  if (waits_ == 0) first_ = last_;
  // The number of waits answered so far is also the index of the next key; past the end of the
  // script the fallback is used.
  lastKey_ = waits_ < keys_.size() ? keys_[waits_] : fallback_;
  ++waits_;
  if (IsMouseAction(lastKey_))
    DoMouseAction(pc, lastKey_);
  else
    pc.TypeKey(lastKey_);
}

// The caller must keep col in 1 to 80 and row in 1 to 25; the largest index, 1999, then fits in
// the 11 bits. A right click at column 3, row 2 has index 82 (0x52) and becomes 0xE852.
uint16_t MouseAction(MouseKind kind, int col, int row) {
  return static_cast<uint16_t>(MouseMarker | static_cast<int>(kind) << 11 |
                               ((row - 1) * 80 + col - 1));
}

void DoMouseAction(vpc::VirtualPc& pc, uint16_t action) {
  const int cell = action & 0x7FF;
  // Undoes the packing of MouseAction: index 82 gives column 3 and row 2. The wheel actions do not
  // use the position.
  const int col = cell % 80 + 1, row = cell / 80 + 1;
  switch (static_cast<MouseKind>(action >> 11 & 3)) {
    case MouseKind::LeftClick: pc.ClickMouse(col, row); break;
    case MouseKind::RightClick: pc.ClickMouse(col, row, pc::MouseRightButton); break;
    case MouseKind::WheelUp: pc.TurnMouseWheel(-1); break;
    case MouseKind::WheelDown: pc.TurnMouseWheel(1); break;
  }
}

void ScriptedHost::PassTime(vpc::VirtualPc& pc, uint16_t milliseconds) {
  pc.AdvanceClock(milliseconds);
}

namespace {

std::filesystem::path ScratchRoot() {
  // Made at the first call and kept for the process. mkdtemp writes the real name over the X's in
  // pattern, which is why a writable string is passed and then returned as the path.
  static const std::filesystem::path root = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "tolkar-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    return std::filesystem::path(pattern);
  }();
  return root;
}

void EmptyDirectory(const std::filesystem::path& directory) {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(directory, ignored))
    std::filesystem::remove_all(entry.path(), ignored);
}

// RunBodyAfterStartUp takes no arguments, so Run passes the body through this pointer. It refers
// to the caller's function and is null outside a call of Run.
const std::function<void()>* runBody = nullptr;
bool bodyReturned = false;

void RunBodyAfterStartUp() {
  shell::StartLayers();
  shell::NameProgram();
  (*runBody)();
  // Reached only if the body comes back; when the program ends inside the body, the flag stays
  // false.
  bodyReturned = true;
}

}  // namespace

Machine::Machine(vpc::Display display)
    : pc(display), root_(ScratchRoot()), programDir_(root_ / "tolkar") {
  // Empties the directory that every Machine shares, so making a new one deletes the files of the
  // one before. It must precede the creation of the program directory.
  EmptyDirectory(root_);
  std::filesystem::create_directories(programDir_);
  pc.MapDrive('C', root_);
  pc.SetCurrentDrive('C');
  // Starts in the root, so a run found in \TOLKAR at its end has changed the directory itself.
  pc.SetCurrentDirectory('C', "\\");
  pc.SetCommandLine("C:\\TOLKAR\\TOLKAR.EXE", "");
}

// The host belongs to the caller; only the pointer to it is cleared.
Machine::~Machine() { pc.SetHost(nullptr); }

void Machine::WriteProgramFile(const std::string& name, const std::string& bytes) const {
  std::ofstream out(programDir_ / name, std::ios::binary | std::ios::trunc);
  out << bytes;
}

void Machine::MakeSpecialProgramFile(const std::string& name, Special kind) const {
  const std::filesystem::path path = programDir_ / name;
  std::error_code ignored;
  // An existing entry has to go first, since neither mkfifo nor create_symlink replaces one.
  std::filesystem::remove(path, ignored);
  if (kind == Special::Fifo)
    mkfifo(path.c_str(), 0600);
  else
    std::filesystem::create_symlink("/dev/zero", path, ignored);
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string Machine::ReadHostFile(const std::filesystem::path& path) const {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

uint8_t Machine::RunProgram(const std::string& commandTail) {
  pc.SetCommandLine("C:\\TOLKAR\\TOLKAR.EXE", commandTail);
  return vpc::RunOn(pc, shell::ProgramEntry);
}

std::optional<uint8_t> Machine::Run(const std::function<void()>& body) {
  runBody = &body;
  bodyReturned = false;
  uint8_t code = 0;
  try {
    code = vpc::RunOn(pc, RunBodyAfterStartUp);
  } catch (...) {
    // Cleared on this path too, since the body may no longer exist once the exception has left
    // Run.
    runBody = nullptr;
    throw;
  }
  runBody = nullptr;
  // The flag, not the code, tells the two endings apart: a program that ends with exit code 0
  // still returns 0 and not nullopt.
  if (bodyReturned) return std::nullopt;
  return code;
}

std::optional<Machine::FileBytes> Machine::ReadThroughDos(const std::string& dosPath) {
  uint16_t handle = 0;
  if (pc.OpenFile(dosPath.c_str(), 0, handle) != 0) return std::nullopt;
  FileBytes file;
  char buffer[512];
  for (;;) {
    uint16_t done = 0;
    // A failed read keeps the bytes gathered so far, sets the flag and still goes on to close the
    // handle.
    if (pc.ReadFile(handle, buffer, sizeof buffer, done) != 0) {
      file.ReadFault = true;
      break;
    }
    // A successful read of no bytes is the end of the file: 1000 bytes arrive as 512, 488 and then
    // 0.
    if (done == 0) break;
    file.Bytes.append(buffer, done);
  }
  pc.CloseFile(handle);
  return file;
}

std::vector<std::string> WriteMenuFiles(const Machine& machine,
                                        const std::vector<std::string>& parts) {
  std::vector<std::string> names = {"TOLKAR.TXT"};
  machine.WriteProgramFile(names[0], parts[0]);
  for (size_t i = 1; i < parts.size(); ++i) {
    // Without a line feed the whole part is the name, and the file is written empty.
    size_t end = parts[i].find('\n');
    std::string name = SafeFileName(parts[i].substr(0, end));
    bool taken = false;
    // DOS names ignore case but host names may not, so names are compared in capitals. The first
    // file of a name wins, and no later part can replace TOLKAR.TXT.
    for (const std::string& written : names) taken = taken || Upper(written) == Upper(name);
    if (name.empty() || taken) continue;
    machine.WriteProgramFile(name, end == std::string::npos ? "" : parts[i].substr(end + 1));
    names.push_back(name);
  }
  return names;
}

std::string SafeFileName(const std::string& name) {
  static const std::string refused = "\"*+,:;<=>?[]|/\\";
  std::string safe;
  for (char ch : name) {
    auto byte = static_cast<unsigned char>(ch);
    if (byte < 0x20 || byte > 0x7E || refused.find(ch) != std::string::npos) continue;
    safe += ch;
  }
  // Tested after the filter, because dropped characters can leave a bare dot name: "./" becomes
  // ".". With both slashes refused, a name cannot lead into another directory.
  if (safe == "." || safe == "..") safe.clear();
  return safe.substr(0, 12);
}

// Without a Ctrl-Z (1Ah) find gives npos, and substr keeps the whole text.
TextModel::TextModel(const std::string& bytes) : text_(bytes.substr(0, bytes.find('\x1a'))) {}

std::string TextModel::ReadLine(size_t capacity) {
  std::string line;
  while (pos_ < text_.size()) {
    char ch = text_[pos_++];
    if (ch == '\r') {
      // A CR alone ends the line as well, while a LF without a CR before it is an ordinary
      // character of the line.
      if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
      break;
    }
    // Characters past the capacity are read and dropped, not left for the next line: with capacity
    // 3, "ABCDE" CR LF "F" gives "ABC" and then "F".
    if (line.size() < capacity) line += ch;
  }
  return line;
}

MenuModel ReadMenuModel(const std::string& bytes) {
  MenuModel model;
  TextModel text(bytes);
  for (int i = 0;; ++i) {
    std::string line = text.ReadLine(60);
    size_t comma = line.find(',');
    model.Text.push_back(line.substr(0, comma));
    model.Description.push_back(comma == std::string::npos ? "" : line.substr(comma + 1));
    model.Widest = std::max(model.Widest, model.Text.back().size());
    // Entry 0 is the title. A title, three items and an empty line stop at i = 4 with Count 3; an
    // empty title gives -1. A line such as ",note" has no text before its comma and ends the list
    // too. If entry 19 has text, Count is 19 and the following line already belongs to the first
    // block.
    if (model.Text.back().empty() || i == 19) {
      model.Count = model.Text.back().empty() ? i - 1 : i;
      break;
    }
  }
  for (int item = 1; item <= model.Count; ++item) {
    std::vector<std::string> block;
    // At the end of the text ReadLine returns empty lines, so items without commands get empty
    // blocks and there is one block for each item counted.
    for (std::string line; !(line = text.ReadLine(80)).empty();) block.push_back(line);
    model.Blocks.push_back(block);
  }
  return model;
}

std::string Upper(std::string text) {
  for (char& ch : text)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return text;
}

uint16_t KeystrokeOfByte(uint8_t byte) {
  namespace keys = vpc::keys;
  // One entry for each byte below 20h, so the index needs no further check. Some keys stand more
  // than once: bytes 0 and 4 are both Enter.
  static const uint16_t named[32] = {
      keys::Enter,       keys::Esc,       keys::Down,          keys::Up,       keys::Enter,
      keys::Down,        keys::Esc,       keys::Left,          keys::Right,    keys::Home,
      keys::End,         keys::PgUp,      keys::PgDn,          keys::Tab,      keys::ShiftTab,
      keys::Backspace,   keys::Space,     keys::Ins,           keys::Del,      keys::F(1),
      keys::F(10),       keys::F(11),     keys::AltF10,        keys::CtrlLeft, keys::CtrlRight,
      keys::CtrlHome,    keys::CtrlEnd,   keys::Char(1, 0x1E), keys::Alt('x'), keys::Alt('b'),
      keys::Extended(0), keys::Char(0xFF)};
  return byte < 0x20 ? named[byte] : keys::ForChar(byte);
}

// The separator must not be empty, or the search would find it at the same place for ever. There
// is one part more than separators found, so parts[0] exists even for empty input, and two
// separators in a row give an empty part.
std::vector<std::string> Split(const std::string& bytes, const std::string& separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t found = bytes.find(separator, start);
    if (found == std::string::npos) break;
    parts.push_back(bytes.substr(start, found - start));
    start = found + separator.size();
  }
  parts.push_back(bytes.substr(start));
  return parts;
}

}  // namespace fuzzing

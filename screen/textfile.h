// Run-time text files on the DOS file services.
//
// A line ends at CR; a LF right after a CR belongs to the line end, a LF
// anywhere else is an ordinary character. A Ctrl-Z or the physical end of
// the file ends the text: every read after it gives an empty line.
//
// Every operation leaves a result code (0 for success). IOResult takes it and
// clears it; while a result is pending and not taken, further text-file
// operations do nothing.
#pragma once

#include <cstdint>

#include "screen/pstring.h"

namespace rt {

// Run-time error codes of the text-file layer (besides DOS error codes).
constexpr uint16_t DiskReadError = 100;
constexpr uint16_t DiskWriteError = 101;
constexpr uint16_t FileNotAssigned = 102;
constexpr uint16_t FileNotOpen = 103;
constexpr uint16_t FileNotOpenForInput = 104;
constexpr uint16_t FileNotOpenForOutput = 105;

// Takes the pending result code and clears it.
uint16_t IOResult();
// The pending result code, left pending.
uint16_t PendingIOResult();
// Called by a failing operation; keeps the first code while one is pending.
void SetIOResult(uint16_t code);

class TextFile {
 public:
  static constexpr uint16_t BufferSize = 512;

  TextFile() = default;
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // Binds the file to a name (a DOS path). The file must be closed.
  void Assign(StrView name);
  const String& Name() const { return name_; }

  void Reset();    // open for reading
  void Rewrite();  // create (or empty) for writing
  void Close();    // writes out what is buffered, then closes
  // Closes the file when it is open and drops every result, one pending
  // before included: for the ends of the program, where nothing is reported.
  void CloseIgnoringFailure();
  bool IsOpen() const { return mode_ != Mode::Closed; }

  // Reads one line into text[0..capacity) and returns its length: the
  // first `capacity` characters are kept, the rest of the line is skipped.
  uint8_t ReadLine(char* text, uint8_t capacity);
  template <uint8_t Max>
  void ReadLine(PString<Max>& line) {
    line.SetLength(ReadLine(line.Buffer(), Max));
  }
  // True at a Ctrl-Z or the physical end (and while no line is left).
  bool Eof();

  void Write(StrView text);
  void WriteLine(StrView text);  // text, CR, LF

 private:
  enum class Mode : uint8_t { Closed, Input, Output };

  void Open(Mode mode);
  bool Ready(Mode wanted);
  bool FillBuffer();
  // Next byte of the text; false at its end.
  bool NextByte(char& ch);
  bool PeekByte(char& ch);
  void PutByte(char ch);
  bool FlushBuffer();

  String name_;
  Mode mode_ = Mode::Closed;
  uint16_t handle_ = 0;
  uint16_t pos_ = 0;
  uint16_t end_ = 0;
  bool atEnd_ = false;
  char buffer_[BufferSize] = {};
};

}  // namespace rt

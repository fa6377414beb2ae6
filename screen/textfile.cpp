/*
 * Reads and writes text files through DOS handles, with one 512-byte buffer per file. Reading goes
 * from ReadLine or Eof through NextByte and PeekByte to FillBuffer; writing goes from Write
 * through PutByte to FlushBuffer. When reading, pos_ is the next byte and end_ the number loaded;
 * when writing, pos_ counts the bytes still to be written. pendingResult is shared by all files,
 * so a failure on one holds up the others until IOResult takes it.
 */
#include "screen/textfile.h"

#include "screen/pc.h"

namespace rt {

namespace {
uint16_t pendingResult = 0;
constexpr char CarriageReturn = 13;
constexpr char LineFeed = 10;
constexpr char CtrlZ = 26;
}  // namespace

uint16_t IOResult() {
  uint16_t result = pendingResult;
  pendingResult = 0;
  return result;
}

uint16_t PendingIOResult() { return pendingResult; }

void SetIOResult(uint16_t code) {
  if (pendingResult == 0) pendingResult = code;
}

void TextFile::Assign(StrView name) { name_ = name; }

// A pending result refuses the call without adding a code. Otherwise a wrong mode is recorded:
// writing to a file opened for reading gives FileNotOpenForOutput.
bool TextFile::Ready(Mode wanted) {
  if (pendingResult != 0) return false;
  if (mode_ == wanted) return true;
  if (mode_ == Mode::Closed)
    SetIOResult(FileNotOpen);
  else
    SetIOResult(wanted == Mode::Input ? FileNotOpenForInput : FileNotOpenForOutput);
  return false;
}

void TextFile::Reset() { Open(Mode::Input); }

void TextFile::Rewrite() { Open(Mode::Output); }

void TextFile::Open(Mode mode) {
  if (pendingResult != 0) return;
  if (IsOpen()) Close();
  // Closing the earlier file may have failed while writing its last bytes; the new open is then
  // given up.
  if (pendingResult != 0) return;
  pc::Machine& m = pc::Pc();
  uint16_t code = mode == Mode::Input ? m.OpenFile(name_.CStr(), pc::OpenForReading, handle_)
                                      : m.CreateFile(name_.CStr(), handle_);
  if (code != 0) {
    SetIOResult(code);
    return;
  }
  mode_ = mode;
  pos_ = end_ = 0;
  atEnd_ = false;
}

void TextFile::Close() {
  if (pendingResult != 0) return;
  if (mode_ == Mode::Closed) {
    SetIOResult(FileNotOpen);
    return;
  }
  // The handle is closed even if the last write fails, and the write's code is the one reported.
  bool flushed = mode_ != Mode::Output || FlushBuffer();
  mode_ = Mode::Closed;
  uint16_t code = pc::Pc().CloseFile(handle_);
  if (flushed && code != 0) SetIOResult(code);
}

void TextFile::CloseIgnoringFailure() {
  // Close does nothing while a result is pending, so it is cleared first; the second call drops
  // what Close left.
  IOResult();
  if (IsOpen()) Close();
  IOResult();
}

bool TextFile::FillBuffer() {
  if (atEnd_) return false;
  uint16_t done = 0;
  uint16_t code = pc::Pc().ReadFile(handle_, buffer_, BufferSize, done);
  if (code != 0) {
    SetIOResult(code);
    // A read error also ends the text, so loops that wait for the end still stop.
    atEnd_ = true;
    return false;
  }
  pos_ = 0;
  end_ = done;
  if (done == 0) atEnd_ = true;
  return done != 0;
}

bool TextFile::PeekByte(char& ch) {
  if (atEnd_) return false;
  if (pos_ >= end_ && !FillBuffer()) return false;
  ch = buffer_[pos_];
  if (ch == CtrlZ) {
    // The Ctrl-Z is not consumed, and atEnd_ keeps whatever follows it from being read.
    atEnd_ = true;
    return false;
  }
  return true;
}

bool TextFile::NextByte(char& ch) {
  if (!PeekByte(ch)) return false;
  ++pos_;
  return true;
}

uint8_t TextFile::ReadLine(char* text, uint8_t capacity) {
  if (!Ready(Mode::Input)) return 0;
  uint8_t length = 0;
  char ch = 0;
  while (NextByte(ch)) {
    if (ch == CarriageReturn) {
      char next = 0;
      // PeekByte refills the buffer if needed, so a CR that ends one block is still paired with a
      // LF that starts the next.
      if (PeekByte(next) && next == LineFeed) ++pos_;
      break;
    }
    // With capacity 3, "ABCDE" returns "ABC"; D and E are read and dropped, so the next call
    // starts on the next line.
    if (length < capacity) text[length++] = ch;
  }
  return length;
}

bool TextFile::Eof() {
  if (!Ready(Mode::Input)) return true;
  char ch = 0;
  return !PeekByte(ch);
}

bool TextFile::FlushBuffer() {
  if (pos_ == 0) return true;
  uint16_t done = 0;
  uint16_t code = pc::Pc().WriteFile(handle_, buffer_, pos_, done);
  uint16_t count = pos_;
  // Emptied before the outcome is checked, so bytes of a failed write are not sent again.
  pos_ = 0;
  if (code != 0) {
    SetIOResult(code);
    return false;
  }
  // DOS signals a full disk by a short count without an error code.
  if (done < count) {
    SetIOResult(DiskWriteError);
    return false;
  }
  return true;
}

void TextFile::PutByte(char ch) {
  if (pos_ >= BufferSize && !FlushBuffer()) return;
  buffer_[pos_++] = ch;
}

void TextFile::Write(StrView text) {
  if (!Ready(Mode::Output)) return;
  for (uint16_t i = 1; i <= text.Length() && pendingResult == 0; ++i) PutByte(text.At(i));
}

void TextFile::WriteLine(StrView text) {
  // If this fails, the pending result makes the second Write do nothing.
  Write(text);
  const char lineEnd[2] = {CarriageReturn, LineFeed};
  Write(StrView(lineEnd, 2));
}

}  // namespace rt

/*
 * Prints text through a DOS handle, one translated character at a time. A channel collects each
 * statement in a 128-byte buffer, drains it through the device's block write and then has DOS
 * commit the handle. Device operations leave their result in ErrorCode; the channel takes it from
 * there after each step and posts a failure as the run-time's I/O result, which blocks further
 * statements until it is taken. A channel must be bound to a device and opened with Rewrite before
 * it accepts text.
 */
#include "printing/printer.h"

#include "screen/handles.h"
#include "screen/textfile.h"

namespace printing {

namespace {

constexpr uint16_t StdPrinterHandle = 4;
constexpr uint16_t StatusBit = 0x40;  // device information: output status answers
constexpr uint8_t StatusReady = 0xFF;

constexpr char CarriageReturn = 13;
constexpr char LineFeed = 10;

}  // namespace

// --- DOS service routines.

uint16_t DosCreate(rt::StrView deviceName, uint16_t& handle) {
  rt::PString<79> name(deviceName);  // zero-terminated
  uint16_t code = rt::CreateHandle(name.CStr(), handle);
  if (code != 0) handle = 0;
  return code;
}

uint16_t DosClose(uint16_t handle) { return rt::CloseHandle(handle); }

uint16_t DosWriteChar(uint16_t handle, char ch) {
  uint16_t done = 0;
  uint16_t code = rt::WriteHandle(handle, &ch, 1, done);
  if (code != 0) return code;
  return done == 1 ? 0 : rt::DiskWriteError;
}

bool DosOutputReady(uint16_t handle) {
  uint16_t info = 0;
  if (rt::HandleInformation(handle, info) != 0) return false;
  // With bit 6 clear the device counts as ready without being asked; a failed query counts as not
  // ready.
  if ((info & StatusBit) == 0) return true;
  uint8_t status = 0;
  if (rt::HandleOutputStatus(handle, status) != 0) return false;
  return status == StatusReady;
}

bool CommitHandle(uint16_t handle) {
  uint16_t duplicate = 0;
  if (rt::DuplicateHandle(handle, duplicate) != 0) return false;
  return rt::CloseHandle(duplicate) == 0;
}

// --- The device.

PrinterDevice::PrinterDevice(rt::StrView deviceName, uint8_t kind)
    : Kind(kind), DeviceName(deviceName) {
  // XlatTable starts as zeros, so without this every character would go out as byte 0.
  ResetTranslation();
  constructed_ = Open();
}

PrinterDevice::~PrinterDevice() {
  if (constructed_) Close();
}

void PrinterDevice::WriteChar(char ch) { SetResult(DosWriteChar(Handle, Translate(ch)), OpWrite); }

void PrinterDevice::WriteBlock(const char* buffer, uint16_t count) {
  Written = 0;
  for (uint16_t i = 0; i < count; ++i) {
    WriteChar(buffer[i]);
    // Checked after each character because the next WriteChar would overwrite ErrorCode.
    if (ErrorCode != 0) return;
    ++Written;
  }
}

bool PrinterDevice::Open() {
  if (Kind == StdPrinterKind)
    Handle = StdPrinterHandle;
  else
    SetResult(DosCreate(DeviceName, Handle), OpOpen);
  return ErrorCode == 0;
}

void PrinterDevice::Close() { SetResult(Kind == StdPrinterKind ? 0 : DosClose(Handle), OpClose); }

uint16_t PrinterDevice::NotReady() {
  SetResult(DosOutputReady(Handle) ? 0 : DeviceNotReady, OpStatus);
  return ErrorCode;
}

void PrinterDevice::Reserved() {}

void PrinterDevice::Flush() { SetResult(CommitHandle(Handle) ? 0 : FlushFailed, OpFlush); }

uint16_t PrinterDevice::MapError(uint8_t, uint16_t code) { return code; }

char PrinterDevice::Translate(char ch) {
  // The cast keeps the index in 0 to 255; where char is signed, 0xE9 would otherwise index at -23.
  return static_cast<char>(XlatTable[static_cast<uint8_t>(ch)]);
}

uint16_t PrinterDevice::TakeError() {
  uint16_t code = ErrorCode;
  ErrorCode = 0;
  return code;
}

// Successes pass through here too, so a 0 that MapError leaves alone clears an earlier error.
void PrinterDevice::SetResult(uint16_t code, uint8_t op) { ErrorCode = MapError(op, code); }

void PrinterDevice::ResetTranslation() {
  // The counter is 16 bits wide because an 8-bit one would wrap before reaching 256.
  for (uint16_t c = 0; c < 256; ++c) XlatTable[c] = static_cast<uint8_t>(c);
}

// --- The channel.

void AssignPrinter(PrinterChannel& channel, PrinterDevice& device) {
  // An open channel keeps its device, so Close reaches the one that Rewrite opened.
  if (channel.open_) return;
  channel.device_ = &device;
}

bool PrinterChannel::Ready() {
  if (rt::PendingIOResult() != 0) return false;
  if (open_) return true;
  rt::SetIOResult(device_ == nullptr ? rt::FileNotAssigned : rt::FileNotOpen);
  return false;
}

void PrinterChannel::Rewrite() {
  if (rt::PendingIOResult() != 0) return;
  if (device_ == nullptr) {
    rt::SetIOResult(rt::FileNotAssigned);
    return;
  }
  count_ = 0;
  uint16_t result = ChannelOpen();
  open_ = result == 0;
  if (result != 0) rt::SetIOResult(result);
}

void PrinterChannel::Close() {
  if (!Ready()) return;
  // Cleared first, so the channel counts as closed even when the device reports an error.
  open_ = false;
  uint16_t result = ChannelClose();
  if (result != 0) rt::SetIOResult(result);
}

void PrinterChannel::Write(rt::StrView text) { Statement(text, false); }

void PrinterChannel::WriteLine(rt::StrView text) { Statement(text, true); }

void PrinterChannel::Statement(rt::StrView text, bool lineEnd) {
  taken_ = 0;
  if (!Ready()) return;
  const uint16_t length = static_cast<uint16_t>(text.Length() + (lineEnd ? 2 : 0));
  uint16_t result = 0;
  for (uint16_t i = 1; i <= length; ++i) {
    // Drains only when another character needs room: of 130 characters, the 129th sends the first
    // 128 and the flush below sends the last two. If the drain fails, taken_ stays at 128.
    if (count_ == BufferSize && (result = ChannelWrite()) != 0) break;
    char ch = i <= text.Length() ? text.At(i) : i == text.Length() + 1 ? CarriageReturn : LineFeed;
    buffer_[count_++] = ch;
    ++taken_;
  }
  if (result == 0) result = ChannelFlush();
  if (result != 0) rt::SetIOResult(result);
}

uint16_t PrinterChannel::ChannelOpen() { return device_->Open() ? 0 : device_->TakeError(); }

// Sends the buffer; the characters that reached the device leave it, those
// that did not wait for the next write.
uint16_t PrinterChannel::ChannelWrite() {
  device_->WriteBlock(buffer_, count_);
  uint16_t result = device_->TakeError();
  uint16_t sent = device_->Written < count_ ? device_->Written : count_;
  // Moves the unsent tail to the front: with 10 buffered and 4 sent, entries 4 to 9 become 0 to 5
  // and count_ becomes 6.
  for (uint16_t i = sent; i < count_; ++i) buffer_[i - sent] = buffer_[i];
  count_ = static_cast<uint8_t>(count_ - sent);
  return result;
}

uint16_t PrinterChannel::ChannelFlush() {
  uint16_t result = ChannelWrite();
  if (result != 0) return result;
  device_->Flush();
  return device_->TakeError();
}

uint16_t PrinterChannel::ChannelClose() {
  device_->Close();
  return device_->TakeError();
}

}  // namespace printing

// The printer device: characters sent one at a time through a DOS file
// handle, and the buffered text channel that prints through it.
#pragma once

#include <cstdint>

#include "screen/pstring.h"

namespace printing {

// The root of the class tree: nothing of its own, the common base that
// further object types (other devices) derive from.
class BaseObject {
 public:
  BaseObject() = default;
};

// The device kind that means DOS's predefined standard printer handle (4).
constexpr uint8_t StdPrinterKind = 3;

// Operation codes, telling MapError which operation produced a result.
enum PrinterOp : uint8_t { OpOpen, OpWrite, OpClose, OpFlush, OpStatus };

// Result codes of the device besides the DOS codes.
constexpr uint16_t DeviceNotReady = 1;  // NotReady: busy, off line or no answer
constexpr uint16_t FlushFailed = 4;     // Flush: DOS did not write out its buffers

class PrinterDevice : public BaseObject {
 public:
  // Builds the device and opens it. Construction fails when Open fails;
  // Constructed() tells. The standard printer kind never fails.
  PrinterDevice(rt::StrView deviceName, uint8_t kind);
  // Closes the device when it was constructed; the standard printer handle
  // stays open.
  virtual ~PrinterDevice();
  PrinterDevice(const PrinterDevice&) = delete;
  PrinterDevice& operator=(const PrinterDevice&) = delete;

  bool Constructed() const { return constructed_; }

  // The virtual operations, in the order of the table.
  virtual void WriteChar(char ch);
  // Stops at the first character that fails; Written counts those before it.
  virtual void WriteBlock(const char* buffer, uint16_t count);
  virtual bool Open();
  virtual void Close();
  // 0 when the device can take output, else DeviceNotReady; also left in ErrorCode.
  virtual uint16_t NotReady();
  // Holds its slot in the table for a device kind that needs one; nothing calls it.
  virtual void Reserved();
  virtual void Flush();
  // Where a derived device turns raw results into its own codes; here each stays as it is.
  virtual uint16_t MapError(uint8_t op, uint16_t code);
  virtual char Translate(char ch);

  // Returns ErrorCode and clears it.
  uint16_t TakeError();
  void SetResult(uint16_t code, uint8_t op);
  // Every character translates to itself.
  void ResetTranslation();

  uint8_t Kind;
  uint16_t Handle = 0;
  uint16_t ErrorCode = 0;
  uint16_t Written = 0;  // characters the last WriteBlock sent
  // Entry c: the byte sent for character c. Every character stands for
  // itself here; the table is where a printer's own character set is mapped.
  uint8_t XlatTable[256] = {};
  rt::PString<79> DeviceName;

 private:
  bool constructed_ = false;
};

// The DOS service routines of the device; each gives 0 or the DOS error code.
uint16_t DosCreate(rt::StrView deviceName, uint16_t& handle);  // handle 0 on failure
uint16_t DosClose(uint16_t handle);
// A write that DOS reports as done with no byte written is a failure
// (rt::DiskWriteError): the byte did not reach the device.
uint16_t DosWriteChar(uint16_t handle, char ch);
// True when the handle's device takes output: devices whose information
// word has bit 6 set are asked for their output status.
bool DosOutputReady(uint16_t handle);
// Makes DOS write out its buffers for the handle (duplicate, then close the
// duplicate); false when either call fails.
bool CommitHandle(uint16_t handle);

// A buffered text output channel whose buffer is emptied into a device.
// Each output statement (a string or a line) ends with a flush, so it
// reaches the device at once. Results go to the run-time's I/O result
// (rt::IOResult): the first failure ends the statement, and while a result
// is pending and not taken, statements do nothing.
class PrinterChannel {
 public:
  static constexpr uint8_t BufferSize = 128;

  PrinterChannel() = default;
  PrinterChannel(const PrinterChannel&) = delete;
  PrinterChannel& operator=(const PrinterChannel&) = delete;

  // Opens for output: the buffer is emptied and the device opened; a
  // failure leaves the channel closed.
  void Rewrite();
  void Close();
  bool IsOpen() const { return open_; }

  void Write(rt::StrView text);
  void WriteLine(rt::StrView text);  // text, CR, LF

  // Characters of the last statement that the channel took (sent, or kept
  // to be sent by the next statement); those after them were dropped.
  uint16_t Taken() const { return taken_; }
  // Characters kept in the buffer after a failed write.
  uint8_t Waiting() const { return count_; }

 private:
  friend void AssignPrinter(PrinterChannel& channel, PrinterDevice& device);

  bool Ready();
  void Statement(rt::StrView text, bool lineEnd);
  uint16_t ChannelOpen();
  uint16_t ChannelWrite();
  uint16_t ChannelFlush();
  uint16_t ChannelClose();

  PrinterDevice* device_ = nullptr;
  bool open_ = false;
  uint8_t count_ = 0;
  uint16_t taken_ = 0;
  char buffer_[BufferSize] = {};
};

// Binds a closed channel to a device; the channel does not own it.
void AssignPrinter(PrinterChannel& channel, PrinterDevice& device);

}  // namespace printing

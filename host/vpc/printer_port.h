// What stands at the end of the virtual PC's printer cable: the tests'
// printer, or whatever a front end plugs in (the Linux program's print
// spooler).
#pragma once

#include <cstdint>
#include <string>

namespace vpc {

// FaultsWhileReady: the status lines say ready, but every write fails with
// the device write fault (a printer that jams in the middle of a line).
enum class PrinterState {
  Ready,
  Busy,
  OffLine,
  OutOfPaper,
  WriteFault,
  GeneralFailure,
  FaultsWhileReady
};

class PrinterPort {
 public:
  virtual ~PrinterPort() = default;
  // The printer's status lines: true when it takes output now.
  virtual bool Ready() = 0;
  // Prints the bytes. Returns 0 with done = count, or the DOS critical error
  // that the printer raised (pc::DosWriteFault, ...) with done = the bytes
  // printed before it.
  virtual uint16_t Print(const char* bytes, uint16_t count, uint16_t& done) = 0;
};

// The printer the virtual PC starts with: it is in one of the states and
// keeps what it printed.
class TestPrinter : public PrinterPort {
 public:
  void SetState(PrinterState state) { state_ = state; }
  PrinterState State() const { return state_; }
  const std::string& Output() const { return output_; }

  bool Ready() override;
  // A printer that is not ready fails the write: busy and off line time out
  // (a general failure), out of paper and write fault say so.
  uint16_t Print(const char* bytes, uint16_t count, uint16_t& done) override;

 private:
  PrinterState state_ = PrinterState::Ready;
  std::string output_;
};

}  // namespace vpc

// The virtual PC's printer: the test printer and the plugged-in port.
#include "host/vpc/printer_port.h"
#include "host/vpc/state.h"

namespace vpc {

// FaultsWhileReady answers true here and still fails in Print, so a caller that checks first must
// handle a write error as well.
bool TestPrinter::Ready() {
  return state_ == PrinterState::Ready || state_ == PrinterState::FaultsWhileReady;
}

uint16_t TestPrinter::Print(const char* bytes, uint16_t count, uint16_t& done) {
  done = 0;
  switch (state_) {
    case PrinterState::Ready: break;
    case PrinterState::OutOfPaper: return pc::DosPrinterOutOfPaper;
    case PrinterState::WriteFault:
    case PrinterState::FaultsWhileReady: return pc::DosWriteFault;
    case PrinterState::Busy:
    case PrinterState::OffLine:
    case PrinterState::GeneralFailure: return pc::DosGeneralFailure;
  }
  // All or nothing: the failing states have returned with done still 0, so no part of a failed
  // write reaches output_.
  output_.append(bytes, count);
  done = count;
  return 0;
}

// Chosen anew at each call, so PlugPrinter(nullptr) brings back the test printer with its state
// and output intact.
PrinterPort& VirtualPc::State::Printer() {
  return PluggedPrinter ? *PluggedPrinter : BuiltInPrinter;
}

void VirtualPc::SetPrinterState(PrinterState state) { state_->BuiltInPrinter.SetState(state); }

const std::string& VirtualPc::PrinterOutput() const { return state_->BuiltInPrinter.Output(); }

void VirtualPc::PlugPrinter(PrinterPort* port) { state_->PluggedPrinter = port; }

}  // namespace vpc

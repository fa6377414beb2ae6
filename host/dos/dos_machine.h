// The real DOS PC under the program: video memory, BIOS and DOS services,
// timer and speaker, and the program's own PSP.
#pragma once

#include <cstdint>

#include "screen/pc.h"

namespace dos {

// The single instance is a constinit global in dos_main.cpp. ComMain starts the near heap, calls
// Start and only then passes the object to pc::BindMachine, so the program reaches it through the
// pc::Machine interface with the command tail already kept.
class DosMachine final : public pc::Machine {
 public:
  // Being constexpr lets the global be constinit: it is initialised at compile time, with no
  // constructor to run at start-up. A member added without a constant initialiser would stop the
  // build.
  constexpr DosMachine() = default;

  // Start-up: keeps the command tail and takes over the DOS critical-error
  // and break interrupts. Delays are calibrated later, by CalibrateDelay.
  void Start();

  uint16_t ReadCell(uint16_t index) override;
  void WriteCell(uint16_t index, uint16_t cell) override;
  void FillCells(uint16_t index, uint16_t count, uint16_t cell) override;
  uint8_t VideoMode() override;
  uint8_t VideoColumns() override;
  uint8_t VideoRows() override;
  void SetCursorType(uint16_t startEnd) override;
  void SetCursorPosition(uint16_t rowColumn) override;
  uint16_t CursorPosition() override;
  uint16_t CursorType() override;
  void SetBlinking(bool blinking) override;
  bool DisplayCombination(uint8_t& active, uint8_t& alternate) override;
  bool EgaPresent() override;
  pc::DacColour ReadDacRegister(uint8_t reg) override;
  void WriteDacRegister(uint8_t reg, pc::DacColour colour) override;
  // The block is named by a 16-bit number, not a pointer; the same number goes to SaveCells,
  // RestoreCells and finally ReleaseCellBlock.
  uint16_t AllocateCellBlock(uint16_t cells) override;
  void ReleaseCellBlock(uint16_t block) override;
  void SaveCells(uint16_t block, uint16_t blockIndex, uint16_t screenIndex,
                 uint16_t count) override;
  void RestoreCells(uint16_t block, uint16_t blockIndex, uint16_t screenIndex,
                    uint16_t count) override;
  uint16_t ReadKeystroke() override;
  bool PeekKeystroke(uint16_t& keystroke) override;
  bool ResetMouse() override;
  void ShowMousePointer() override;
  void HideMousePointer() override;
  uint16_t ReadMouse(pc::MousePoint& position, int8_t& wheelSteps) override;
  uint16_t MousePresses(uint16_t button, pc::MousePoint& position) override;
  bool EnableMouseWheel() override;
  void ReleaseTimeSlice() override;
  uint16_t ReadBiosWord(uint16_t offset) override;
  void WriteBiosWord(uint16_t offset, uint16_t value) override;
  void CalibrateDelay() override;
  void Delay(uint16_t milliseconds) override;
  // The PC timer divides 1,193,182 Hz by a 16-bit count, which bounds the pitch from below: 19 Hz
  // needs 62,799, but 18 Hz would need 66,287, which does not fit.
  void SpeakerOn(uint16_t hertz) override;
  void SpeakerOff() override;
  // The handle comes back through the reference, which leaves the return value free for an error
  // code.
  uint16_t CreateFile(const char* path, uint16_t& handle) override;
  uint16_t OpenFile(const char* path, uint8_t mode, uint16_t& handle) override;
  uint16_t CloseFile(uint16_t handle) override;
  uint16_t ReadFile(uint16_t handle, void* buffer, uint16_t count, uint16_t& done) override;
  uint16_t WriteFile(uint16_t handle, const void* buffer, uint16_t count, uint16_t& done) override;
  uint16_t DeviceInformation(uint16_t handle, uint16_t& info) override;
  uint16_t OutputStatus(uint16_t handle, uint8_t& status) override;
  uint16_t DuplicateHandle(uint16_t handle, uint16_t& duplicate) override;
  void SelectDrive(uint8_t drive) override;
  uint8_t CurrentDrive() override;
  uint16_t ChangeDirectory(const char* path) override;
  uint16_t CurrentDirectory(uint8_t drive, char* buffer) override;
  pc::TimeOfDay Time() override;
  uint8_t CommandTail(char* buffer, uint8_t capacity) override;
  uint8_t ProgramPath(char* buffer, uint8_t capacity) override;
  // Since control never comes back, destructors of objects still alive in the callers do not run.
  [[noreturn]] void Terminate(uint8_t exitCode) override;

 private:
  uint16_t VideoSegment();

  // DOS passes at most 127 characters of tail, in the PSP area that is also the default disk
  // transfer area, so a copy outlives file searches that overwrite it.
  char tail_[128] = {};
  uint8_t tailLength_ = 0;
  // Stays 0 through Start, so CalibrateDelay has to come before the first Delay.
  uint32_t roundsPerMs_ = 0;
  bool mouse_ = false;  // a driver answered the reset
  bool wheel_ = false;  // and reports the wheel
};

}  // namespace dos

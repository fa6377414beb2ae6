// A fresh program on a fresh virtual PC, for tests of the program's units.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/vpc/virtual_pc.h"
#include "tests/key_wait_host.h"

namespace testing_support {

// Text lines, each ended by CR LF.
std::string Lines(const std::vector<std::string>& lines);

class ProgramTest : public ::testing::Test {
 protected:
  // Drive C: is a fresh temporary directory; the program lies in C:\TOLKAR
  // (host directory <root>/tolkar), C: is current with the root current.
  ProgramTest();
  // On a machine of the test's own kind (one that watches or bends DOS calls).
  explicit ProgramTest(std::unique_ptr<vpc::VirtualPc> ownMachine);
  ~ProgramTest() override;

  // Host path of a file in the program directory.
  std::filesystem::path ProgramFile(const std::string& name) const;
  void WriteProgramFile(const std::string& name, const std::string& bytes) const;
  std::string ReadProgramFile(const std::string& name) const;

  // Runs `body` on the machine after the program's start-up (StartLayers),
  // as the program would: returns the exit code when the body ended the
  // program, or nullopt when it returned.
  std::optional<uint8_t> Run(const std::function<void()>& body);
  // Runs the whole program with this command tail (from C:\TOLKAR, or from
  // programPath); returns the exit code.
  uint8_t RunProgram(const std::string& commandTail, const std::string& programPath = "");

  // Keystrokes typed ahead (consumed as the program asks for them).
  void Type(std::initializer_list<uint16_t> keystrokes);
  void TypeText(const std::string& text);

  // Answers the program's waits for a keystroke one at a time, keeping the
  // screen as it was at each wait. A wait past the last answer throws
  // vpc::KeyboardStarved.
  void AnswerWaits(std::vector<uint16_t> keystrokes);
  // The same with clicks and wheel steps among the keystrokes.
  void AnswerWaitsWith(std::vector<Input> inputs);
  const std::vector<ScreenShot>& Waits() const;
  // Calls `onPoll` each time the program looks for a keystroke without
  // waiting (after AnswerWaits).
  void OnPoll(std::function<void(vpc::VirtualPc&, size_t poll)> onPoll);
  size_t Polls() const;

 private:
  std::unique_ptr<vpc::VirtualPc> ownMachine_;  // before `machine`, which refers to it

 protected:
  vpc::VirtualPc& machine;
  std::filesystem::path root;        // host directory of drive C:
  std::filesystem::path programDir;  // root / "tolkar"

 private:
  std::unique_ptr<KeyWaitHost> answerer_;
};

}  // namespace testing_support

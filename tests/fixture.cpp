/*
 * Puts a virtual PC over a temporary host directory that serves as drive C:, and runs either a
 * test's own body or the whole program on it. A test first writes its files and queues keystrokes
 * or installs an answerer, then runs, and afterwards reads back files, screens and the exit code.
 * Machine, files and answerer last for the whole test, so a second run starts from what the first
 * one left.
 */
#include "tests/fixture.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>

#include "shell/program.h"

namespace testing_support {

namespace {

constexpr const char* ProgramPath = "C:\\TOLKAR\\TOLKAR.EXE";

// RunOn is handed a plain function without arguments, so Run passes the body through this pointer.
// It is shared by the whole process: one Run must finish before another starts.
const std::function<void()>* runBody = nullptr;
bool bodyReturned = false;

void RunBodyAfterStartUp() {
  shell::StartLayers();
  shell::NameProgram();  // as the main line does before it dispatches
  (*runBody)();
  bodyReturned = true;
}

std::filesystem::path MakeTemporaryRoot() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tolkar-test-XXXXXX").string();
  // mkdtemp overwrites the X's in place, so pattern holds the real name afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

}  // namespace

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

ProgramTest::ProgramTest() : ProgramTest(std::make_unique<vpc::VirtualPc>()) {}

ProgramTest::ProgramTest(std::unique_ptr<vpc::VirtualPc> ownMachine)
    : ownMachine_(std::move(ownMachine)),
      machine(*ownMachine_),
      root(MakeTemporaryRoot()),
      programDir(root / "tolkar") {
  std::filesystem::create_directories(programDir);
  machine.MapDrive('C', root);
  machine.SetCurrentDrive('C');
  machine.SetCurrentDirectory('C', "\\");
  machine.SetCommandLine(ProgramPath, "");
}

ProgramTest::~ProgramTest() {
  // answerer_ is destroyed before ownMachine_, so the machine must let go of it first.
  machine.SetHost(nullptr);
  // With an error code, remove_all reports a failure here instead of throwing out of the
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
}

std::filesystem::path ProgramTest::ProgramFile(const std::string& name) const {
  return programDir / name;
}

void ProgramTest::WriteProgramFile(const std::string& name, const std::string& bytes) const {
  std::ofstream out(ProgramFile(name), std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string ProgramTest::ReadProgramFile(const std::string& name) const {
  std::ifstream in(ProgramFile(name), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::optional<uint8_t> ProgramTest::Run(const std::function<void()>& body) {
  runBody = &body;
  bodyReturned = false;
  uint8_t code = vpc::RunOn(machine, RunBodyAfterStartUp);
  runBody = nullptr;
  // A body that ends the program never gets as far as setting the flag; only then does the exit
  // code mean anything.
  if (bodyReturned) return std::nullopt;
  return code;
}

uint8_t ProgramTest::RunProgram(const std::string& commandTail, const std::string& programPath) {
  machine.SetCommandLine(programPath.empty() ? ProgramPath : programPath, commandTail);
  return vpc::RunOn(machine, shell::ProgramEntry);
}

void ProgramTest::Type(std::initializer_list<uint16_t> keystrokes) {
  machine.QueueKeystrokes(std::vector<uint16_t>(keystrokes));
}

void ProgramTest::TypeText(const std::string& text) {
  std::vector<uint16_t> keystrokes;
  for (unsigned char ch : text) keystrokes.push_back(vpc::keys::ForChar(ch));
  machine.QueueKeystrokes(keystrokes);
}

}  // namespace testing_support

namespace testing_support {

void ProgramTest::AnswerWaits(std::vector<uint16_t> keystrokes) {
  AnswerWaitsWith(std::vector<Input>(keystrokes.begin(), keystrokes.end()));
}

void ProgramTest::AnswerWaitsWith(std::vector<Input> inputs) {
  // The assignment below destroys the previous answerer, which the machine may still refer to.
  machine.SetHost(nullptr);
  answerer_ = std::make_unique<KeyWaitHost>(KeyWaitHost::Inputs{std::move(inputs)});
  machine.SetHost(answerer_.get());
}

void ProgramTest::OnPoll(std::function<void(vpc::VirtualPc&, size_t)> onPoll) {
  // Without an answerer the callback is dropped, and the next AnswerWaits replaces the answerer
  // that holds it.
  if (answerer_) answerer_->OnPoll = std::move(onPoll);
}

size_t ProgramTest::Polls() const { return answerer_ ? answerer_->Polls : 0; }

const std::vector<ScreenShot>& ProgramTest::Waits() const {
  static const std::vector<ScreenShot> none;
  return answerer_ ? answerer_->Waits : none;
}

}  // namespace testing_support

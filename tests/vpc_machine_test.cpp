// The virtual PC's video, speaker, command line, heap faults and the
// program's end.
#include <gtest/gtest.h>

#include <new>
#include <string>

#include "host/vpc/virtual_pc.h"

namespace {

using vpc::Display;
using vpc::VirtualPc;

TEST(VpcVideo, PowersOnInTheDisplaysTextMode) {
  struct Case {
    Display display;
    uint8_t mode;
    bool combination;
    uint8_t activeCode;
    bool ega;
    uint16_t cursorType;
  };
  const Case cases[] = {
      {Display::ColourVga, 3, true, 8, true, 0x0607},
      {Display::Monochrome, 7, true, 1, false, 0x0B0C},
      {Display::ColourEga, 3, false, 0, true, 0x0607},
      {Display::MonochromeVga, 7, true, 7, true, 0x0B0C},
  };
  for (const Case& c : cases) {
    VirtualPc machine(c.display);
    EXPECT_EQ(machine.VideoMode(), c.mode);
    EXPECT_EQ(machine.VideoColumns(), 80);
    EXPECT_EQ(machine.VideoRows(), 25);
    uint8_t active = 0, alternate = 0xFF;
    EXPECT_EQ(machine.DisplayCombination(active, alternate), c.combination);
    EXPECT_EQ(active, c.activeCode);
    EXPECT_EQ(alternate, 0);
    EXPECT_EQ(machine.EgaPresent(), c.ega);
    EXPECT_EQ(machine.CursorType(), c.cursorType);
    EXPECT_EQ(machine.CursorPosition(), 0);
    EXPECT_TRUE(machine.Blinking());
    EXPECT_EQ(machine.Cell(80, 25), 0x0720);
    EXPECT_EQ(machine.RowText(1), std::string(80, ' '));
  }
}

TEST(VpcVideo, CellsCursorAndBlinkingAreSeenAndCounted) {
  VirtualPc machine;
  uint64_t generation = machine.ScreenGeneration();
  machine.WriteCell(1 * 80 + 2, 0x4F41);  // column 3, row 2
  EXPECT_EQ(machine.CharAt(3, 2), 'A');
  EXPECT_EQ(machine.AttrAt(3, 2), 0x4F);
  EXPECT_EQ(machine.ReadCell(82), 0x4F41);
  EXPECT_EQ(machine.Text(2, 2, 3), " A ");
  EXPECT_EQ(machine.StrayCellWrites(), 0u);
  machine.WriteCell(2000, 0x1111);  // past the screen: ignored, and counted
  EXPECT_EQ(machine.ReadCell(2000), 0);
  EXPECT_EQ(machine.StrayCellWrites(), 1u);

  // A fill sets the cells it names and counts one stray write where it
  // runs past the screen; the cells there are left alone.
  machine.FillCells(3 * 80 + 78, 4, 0x1E62);  // row 4, columns 79 and 80, row 5, 1 and 2
  EXPECT_EQ(machine.Text(79, 4, 2), "bb");
  EXPECT_EQ(machine.Text(1, 5, 3), "bb ");
  EXPECT_EQ(machine.Cell(77, 4), 0x0720);
  EXPECT_EQ(machine.Cell(2, 5), 0x1E62);
  machine.FillCells(1998, 5, 0x2E63);  // cut at the end of the screen
  machine.FillCells(2000, 1, 0x2E64);  // wholly past it
  machine.FillCells(5, 0, 0x2E65);     // nothing
  EXPECT_EQ(machine.Text(78, 25, 3), " cc");
  EXPECT_EQ(machine.Cell(6, 1), 0x0720);
  EXPECT_EQ(machine.ReadCell(2000), 0);
  EXPECT_EQ(machine.StrayCellWrites(), 3u);

  machine.SetCursorPosition(0x1804);  // row 25, column 5
  EXPECT_EQ(machine.CursorRow(), 25);
  EXPECT_EQ(machine.CursorColumn(), 5);
  machine.SetCursorType(0x2607);
  EXPECT_TRUE(machine.CursorHidden());
  machine.SetBlinking(false);
  EXPECT_FALSE(machine.Blinking());
  machine.WriteDacRegister(1, {1, 2, 3});
  EXPECT_EQ(machine.ScreenGeneration(), generation + 7);  // the fills that set cells: one each
}

TEST(VpcVideo, TheDacHoldsTheTextPalette) {
  VirtualPc machine;
  struct Case {
    uint8_t reg, red, green, blue;
  };
  const Case cases[] = {
      {0, 0, 0, 0},       {1, 0, 0, 42},      {2, 0, 42, 0},      {3, 0, 42, 42},
      {4, 42, 0, 0},      {5, 42, 0, 42},     {0x14, 42, 21, 0},  {7, 42, 42, 42},
      {0x38, 21, 21, 21}, {0x39, 21, 21, 63}, {0x3E, 63, 63, 21}, {0x3F, 63, 63, 63},
  };
  for (const Case& c : cases) {
    pc::DacColour colour = machine.ReadDacRegister(c.reg);
    EXPECT_EQ(colour.Red, c.red) << int(c.reg);
    EXPECT_EQ(colour.Green, c.green) << int(c.reg);
    EXPECT_EQ(colour.Blue, c.blue) << int(c.reg);
  }
  EXPECT_EQ(machine.TextColour(6).Green, 21);  // brown, through register 14h
  EXPECT_EQ(machine.TextColour(14).Blue, 21);  // yellow, register 3Eh
  machine.WriteDacRegister(0x3E, {0, 10, 20});
  EXPECT_EQ(machine.TextColour(14).Green, 10);
}

TEST(VpcVideo, AnEgaHasNoDacRegisters) {
  VirtualPc machine(Display::ColourEga);
  machine.WriteDacRegister(1, {1, 2, 3});
  pc::DacColour answer = machine.ReadDacRegister(1);
  EXPECT_EQ(answer.Red + answer.Green + answer.Blue, 0);
  // What the screen shows stays the standard blue.
  EXPECT_EQ(machine.TextColour(1).Blue, 42);
  EXPECT_EQ(machine.TextColour(1).Red, 0);
}

TEST(VpcSpeaker, TonesAreLoggedInVirtualTime) {
  VirtualPc machine;
  machine.AdvanceClock(100);
  machine.SpeakerOn(880);
  machine.Delay(50);
  machine.SpeakerOn(440);  // ends the first tone
  machine.Delay(25);
  machine.SpeakerOff();
  machine.SpeakerOff();
  machine.SpeakerOn(220);
  ASSERT_EQ(machine.Tones().size(), 3u);
  EXPECT_EQ(machine.Tones()[0].StartMs, 100u);
  EXPECT_EQ(machine.Tones()[0].Hertz, 880);
  EXPECT_EQ(machine.Tones()[0].EndMs, 150u);
  EXPECT_EQ(machine.Tones()[1].StartMs, 150u);
  EXPECT_EQ(machine.Tones()[1].EndMs, 175u);
  EXPECT_EQ(machine.Tones()[2].EndMs, 0u);
  EXPECT_TRUE(machine.SpeakerSounding());

  machine.ForgetTones();  // the tone still sounding stays
  machine.Delay(10);
  machine.SpeakerOff();
  ASSERT_EQ(machine.Tones().size(), 1u);
  EXPECT_EQ(machine.Tones()[0].Hertz, 220);
  EXPECT_EQ(machine.Tones()[0].EndMs, 185u);
  machine.ForgetTones();
  EXPECT_TRUE(machine.Tones().empty());
}

// The front end hears of each sound once: a change of pitch while the
// speaker sounds is the same sound.
TEST(VpcSpeaker, TheHostHearsEachSoundOnce) {
  struct CountingHost : vpc::Host {
    int Sounds = 0;
    void WaitForKeystroke(VirtualPc&) override {}
    void PassTime(VirtualPc& pc, uint16_t milliseconds) override { pc.AdvanceClock(milliseconds); }
    void Poll(VirtualPc&) override {}
    void SoundStarted(VirtualPc&) override { ++Sounds; }
  } host;
  VirtualPc machine;
  machine.SetHost(&host);
  machine.SpeakerOn(1000);
  machine.Delay(20);
  machine.SpeakerOn(1200);
  machine.Delay(50);
  machine.SpeakerOff();
  EXPECT_EQ(host.Sounds, 1);
  machine.SpeakerOn(440);
  EXPECT_EQ(host.Sounds, 2);
  machine.SetHost(nullptr);
  EXPECT_EQ(machine.Tones().size(), 3u);
}

TEST(VpcCommandLine, TailIsCutAt127AndCopiesFitTheBuffer) {
  VirtualPc machine;
  machine.SetCommandLine("C:\\UTIL\\TOLKAR.EXE", " /GO " + std::string(200, 'x'));
  char buffer[255];
  EXPECT_EQ(machine.CommandTail(buffer, 255), 127);
  EXPECT_EQ(std::string(buffer, 5), " /GO ");
  EXPECT_EQ(machine.ProgramPath(buffer, 255), 18);
  EXPECT_STREQ(buffer, "C:\\UTIL\\TOLKAR.EXE");
  EXPECT_EQ(machine.ProgramPath(buffer, 6), 6);
  EXPECT_EQ(std::string(buffer, 6), "C:\\UTI");
}

VirtualPc* running = nullptr;
int heapResults = 0;
std::string heapPattern;  // '+' for a block, '-' for a null result

void AllocateFour() {
  heapPattern.clear();
  for (int i = 0; i < 4; ++i) {
    int* block = new (std::nothrow) int[8];
    if (block) ++heapResults;
    heapPattern += block ? '+' : '-';
    delete[] block;
  }
  running->Terminate(3);
}

TEST(VpcHeap, NothrowRequestsFailOnceTheAllowanceIsSpent) {
  VirtualPc machine;
  running = &machine;
  heapResults = 0;
  machine.FailHeapAfter(2);
  EXPECT_EQ(vpc::RunOn(machine, AllocateFour), 3);
  EXPECT_EQ(heapResults, 2);
  EXPECT_EQ(machine.HeapRequests(), 4u);

  // Not bound: nothing fails and nothing is counted.
  int* outside = new (std::nothrow) int;
  EXPECT_NE(outside, nullptr);
  delete outside;
  EXPECT_EQ(machine.HeapRequests(), 4u);

  machine.ClearFaults();
  heapResults = 0;
  vpc::RunOn(machine, AllocateFour);
  EXPECT_EQ(heapResults, 4);

  // A count of failures, then requests succeed again.
  machine.FailHeapAfter(1, 2);
  vpc::RunOn(machine, AllocateFour);
  EXPECT_EQ(heapPattern, "+--+");
  machine.FailHeapAfter(0, 1);
  vpc::RunOn(machine, AllocateFour);
  EXPECT_EQ(heapPattern, "-+++");
}

void EndWithSeven() {
  running->Terminate(7);
  FAIL() << "Terminate returned";
}

void ReturnAtOnce() {}

void WaitForAKey() { running->ReadKeystroke(); }

TEST(VpcRun, RunOnReturnsTheExitCode) {
  VirtualPc machine;
  running = &machine;
  EXPECT_EQ(machine.ExitCode(), std::nullopt);
  EXPECT_EQ(vpc::RunOn(machine, EndWithSeven), 7);
  EXPECT_EQ(machine.ExitCode(), 7);
  EXPECT_EQ(vpc::RunOn(machine, ReturnAtOnce), 0);
  EXPECT_EQ(machine.ExitCode(), 0);
  EXPECT_THROW(vpc::RunOn(machine, WaitForAKey), vpc::KeyboardStarved);
}

void UseCellBlocks() {
  VirtualPc& m = *running;
  m.SetCell(1, 1, 0x1F41);
  m.SetCell(2, 1, 0x2F42);
  m.SetCell(80, 25, 0x3F43);
  uint16_t first = m.AllocateCellBlock(4);
  m.FailHeapAfter(0);
  EXPECT_EQ(m.AllocateCellBlock(2000), 0);
  m.ClearFaults();
  m.RefuseCellBlocks();
  EXPECT_EQ(m.AllocateCellBlock(1), 0);
  m.ClearFaults();
  uint16_t second = m.AllocateCellBlock(3);
  EXPECT_NE(first, 0);
  EXPECT_NE(second, 0);
  EXPECT_NE(second, first);
  EXPECT_EQ(m.CellBlocksHeld(), 2u);

  m.SaveCells(first, 1, 0, 2);      // block cells 1 and 2; 0 and 3 stay 0
  m.RestoreCells(first, 0, 80, 4);  // row 2, columns 1 to 4
  m.SaveCells(second, 2, 1999, 5);  // cut at the end of the screen and of the block
  m.RestoreCells(second, 1, 1998, 4);
  m.ReleaseCellBlock(first);
  m.RestoreCells(first, 0, 0, 2);  // a released block moves nothing
  EXPECT_EQ(m.CellBlocksHeld(), 1u);
  m.Terminate(0);
}

TEST(VpcCellBlocks, BlocksStartAsZeroMoveCellsAndCountAsHeapRequests) {
  VirtualPc machine;
  running = &machine;
  EXPECT_EQ(vpc::RunOn(machine, UseCellBlocks), 0);
  EXPECT_EQ(machine.HeapRequests(), 4u);
  EXPECT_EQ(machine.Cell(1, 2), 0);
  EXPECT_EQ(machine.Cell(2, 2), 0x1F41);
  EXPECT_EQ(machine.Cell(3, 2), 0x2F42);
  EXPECT_EQ(machine.Cell(4, 2), 0);
  EXPECT_EQ(machine.Cell(79, 25), 0);  // block cell 1, never written
  EXPECT_EQ(machine.Cell(80, 25), 0x3F43);
  EXPECT_EQ(machine.Cell(1, 1), 0x1F41);
  EXPECT_EQ(machine.StrayCellWrites(), 1u);  // the restore that ran past the screen
}

}  // namespace

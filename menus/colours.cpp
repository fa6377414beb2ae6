/*
 * Turns the command parameters into the attributes of the menu screen and the pick list, and loads
 * colour schemes into the VGA DAC. ApplyColourParameters gives the slots their starting values,
 * lets parameters change a slot or apply a scheme, passes the slots through kit::PickColour and
 * only then derives the attributes, because the backdrop depends on whether a scheme is in force.
 * Schemes leave the slots alone and change how colour numbers look. CurrentScheme and KeptColours
 * are what RestorePalette needs to undo them.
 */
#include "menus/colours.h"

#include "console/identity.h"
#include "console/messages.h"
#include "picklist/picklist.h"
#include "screen/runtime.h"
#include "screen/scrkit.h"

namespace menus {

ColourState Colours;

// Every scheme sets the same five registers, 0, 1, 3, 4 and 7, in varying order. ApplyScheme
// relies on this: it saves only the registers of the first scheme applied, so a scheme with
// another register would leave that one unrestored.
const ColourScheme SchemeTable[SchemeCount] = {
    {"SONTAE",
     {{7, {0, 15, 22}},
      {0, {15, 30, 37}},
      {4, {51, 31, 31}},
      {1, {63, 43, 43}},
      {3, {63, 43, 43}}}},
    {"NOUTISE",
     {{7, {0, 23, 24}},
      {0, {43, 45, 40}},
      {1, {11, 45, 40}},
      {4, {55, 27, 23}},
      {3, {63, 62, 51}}}},
    {"FOREST",
     {{7, {59, 46, 32}}, {0, {1, 21, 11}}, {1, {7, 34, 9}}, {3, {15, 34, 0}}, {4, {35, 20, 10}}}},
    {"REUBATELA",
     {{7, {46, 46, 38}}, {0, {0, 21, 21}}, {1, {0, 22, 24}}, {3, {0, 49, 42}}, {4, {38, 23, 13}}}},
    {"SOUTHWEST",
     {{0, {24, 4, 1}}, {1, {35, 17, 17}}, {4, {4, 36, 35}}, {3, {62, 18, 21}}, {7, {63, 41, 34}}}},
};

namespace {

constexpr const char* RandomSchemeWord = "AUTOCOLOR";
// A parameter is compared by this many characters.
constexpr uint8_t ParameterWordLength = 10;

// The codes of the sixteen text colours, by colour number.
constexpr const char* ColourCodes[16] = {"BK", "BL", "GR", "CY", "RD", "MG", "BR", "LY",
                                         "DY", "LB", "LG", "LC", "LR", "LM", "YW", "WH"};

// Slot values (from slot 1) without parameters, and on monochrome displays.
constexpr uint8_t StartSlots[ColourSlotCount] = {0x77, 0x00, 0x11, 0x44, 0x77,
                                                 0x00, 0x77, 0xFF, 0xFF, 0x11};
constexpr uint8_t MonochromeSlots[ColourSlotCount] = {0x77, 0x88, 0x00, 0x00, 0x77,
                                                      0x88, 0x77, 0xFF, 0xFF, 0x88};

// The colour that the backdrop's foreground takes while a scheme is in force.
constexpr uint8_t SchemeBackdropColour = 3;

// The background half of one slot with the foreground half of another.
uint8_t SlotAttr(uint8_t backgroundSlot, uint8_t foregroundSlot) {
  // With the starting values, slots 5 and 3 hold 0x77 and 0x11, so SlotAttr(5, 3) gives 0x71.
  const uint8_t* slot = Colours.ColourSlots;
  return static_cast<uint8_t>((slot[backgroundSlot] & 0xF0) | (slot[foregroundSlot] & 0x0F));
}

[[noreturn]] void RefuseTooManyParameters() {
  console::Beep();
  console::MessageBox(rt::Concat(console::Program.ProgramName, " accepts only five parameters"), "",
                      console::ErrorAttr(), true);
  rt::Halt(0);
}

// Acts on the parameter at `position` (2 to MaxParameters).
void ApplyColourParameter(uint16_t position) {
  const rt::String typed = rt::ParamStr(position);
  // The cut comes before the slash is dropped, so the slash uses up one of the ten characters. The
  // longest scheme words have nine letters and still fit.
  const rt::PString<ParameterWordLength> cut(console::UpperCase(typed));
  rt::StrView word = cut;
  if (word.At(1) == '/') word = word.Sub(2);
  if (word.Empty()) return;

  for (uint8_t number = 1; number <= SchemeCount; ++number) {
    if (word == rt::StrView(SchemeTable[number - 1].Word)) {
      // On an unsuitable display the word still counts as known: after the message box the run
      // goes on without a scheme.
      if (VgaColoursAvailable()) ApplyScheme(number);
      return;
    }
  }
  if (word == rt::StrView(RandomSchemeWord)) {
    if (VgaColoursAvailable()) ApplyRandomScheme();
    return;
  }
  for (uint8_t colour = 0; colour < 16; ++colour) {
    if (word == rt::StrView(ColourCodes[colour])) {
      // Multiplying by 0x11 puts the number in both halves: "LR" is colour 12 and gives 0xCC.
      // Parameters 2 to 5 land in slots 1 to 4.
      Colours.ColourSlots[position - 1] = static_cast<uint8_t>(colour * 0x11);
      return;
    }
  }
  console::ReportBadParameter(typed);
}

void ComputeColourState() {
  picklist::PickListState& list = picklist::PickList;
  list.NormalAttr = SlotAttr(5, 3);
  list.SelectedAttr = SlotAttr(4, 5);
  list.NormalHotAttr = SlotAttr(5, 9);
  list.SelectedHotAttr = SlotAttr(4, 9);
  list.DescriptionAttr = SlotAttr(2, 8);
  list.ChosenAttr = SlotAttr(10, 5);
  Colours.MenuFrameAttr = SlotAttr(5, 6);
  Colours.FooterAttr = SlotAttr(2, 7);
  // Under a scheme the foreground no longer comes from slot 1. With the starting slots on a colour
  // display the attribute is 0x07 without a scheme and 0x03 with one.
  Colours.BackdropAttr =
      Colours.CurrentScheme == NoScheme
          ? SlotAttr(2, 1)
          : static_cast<uint8_t>((Colours.ColourSlots[2] & 0xF0) | SchemeBackdropColour);
  Colours.WindowAttr = Colours.ColourSlots[5];
  list.FillChar = 176;
  list.FillAttr = Colours.BackdropAttr;
}

}  // namespace

void StartColours() {
  Colours = ColourState{};
  // Clearing the state leaves 0 here, which is not NoScheme; ApplyScheme would then skip saving
  // the registers.
  Colours.CurrentScheme = NoScheme;
}

void ApplyColourParameters() {
  for (uint8_t slot = 1; slot <= ColourSlotCount; ++slot)
    Colours.ColourSlots[slot] = StartSlots[slot - 1];

  const uint16_t count = rt::ParamCount();
  // Refusing here, before any parameter acts, also keeps the slot index in ApplyColourParameter at
  // 4 or less.
  if (count > MaxParameters) RefuseTooManyParameters();
  for (uint16_t position = 2; position <= count; ++position) ApplyColourParameter(position);

  // Slot 10 follows slot 3, so the copy has to wait until parameter 4 may have changed that slot.
  Colours.ColourSlots[10] = Colours.ColourSlots[3];
  for (uint8_t slot = 1; slot <= ColourSlotCount; ++slot)
    Colours.ColourSlots[slot] =
        kit::PickColour(Colours.ColourSlots[slot], MonochromeSlots[slot - 1]);
  ComputeColourState();
}

void ApplyScheme(uint8_t number) {
  if (number < 1 || number > SchemeCount) return;
  const ColourScheme& scheme = SchemeTable[number - 1];
  // Only the first scheme saves the registers. With two scheme words in one run, saving again
  // would keep the first scheme's colours as if they were the ones to restore.
  if (Colours.CurrentScheme == NoScheme) {
    for (uint8_t i = 0; i < SchemeEntryCount; ++i) {
      DacEntry& kept = Colours.KeptColours[i];
      kept.Register = scheme.Entries[i].Register;
      kept.Colour = GetDacColour(kept.Register);
    }
  }
  for (const DacEntry& entry : scheme.Entries) SetDacColour(entry.Register, entry.Colour);
  Colours.CurrentScheme = number;
}

void ApplyRandomScheme() {
  rt::Randomize();
  // Zero names no scheme, so it is drawn again until a number from 1 up comes.
  uint16_t number = 0;
  while (number == 0) number = rt::Random(SchemeCount + 1);
  ApplyScheme(static_cast<uint8_t>(number));
}

bool VgaColoursAvailable() {
  if (kit::CurrentAdapter == kit::Adapter::Vga && VgaColourDisplay()) return true;
  console::Beep();
  console::MessageBox(rt::Concat(console::Program.ProgramName, "'s custom colors are available"),
                      "only with color VGA monitors and adapters", console::ErrorAttr(), true);
  return false;
}

bool VgaColourDisplay() {
  const uint8_t code = kit::ActiveDisplayCode();
  return code == 6 || code == 8;
}

pc::DacColour GetDacColour(uint8_t reg) { return kit::ReadDacRegister(reg); }

void SetDacColour(uint8_t reg, pc::DacColour colour) { kit::WriteDacRegister(reg, colour); }

void RestorePalette() {
  // Without a scheme KeptColours holds only zeros, and writing them back would overwrite register
  // 0.
  if (Colours.CurrentScheme == NoScheme) return;
  for (const DacEntry& kept : Colours.KeptColours) SetDacColour(kept.Register, kept.Colour);
}

}  // namespace menus

// Colour parameters and schemes: the attributes in which the menu screen
// and the pick list draw, set once per run from command parameters 2 to 5,
// and the VGA colour schemes that reprogram DAC registers for the run.
//
// A colour code ("BL", "WH", ...) sets one of four colour slots, chosen by
// the parameter's position; a scheme word loads a built-in scheme into the
// DAC; "AUTOCOLOR" loads one at random. On a monochrome display fixed
// values take the place of all colours.
#pragma once

#include <cstdint>

#include "screen/pc.h"
#include "screen/pstring.h"

namespace menus {

// CurrentScheme while no scheme is in force.
constexpr uint8_t NoScheme = 63;
constexpr uint8_t SchemeCount = 5;
constexpr uint8_t SchemeEntryCount = 5;
constexpr uint8_t ColourSlotCount = 10;
// Command parameters the program takes at most.
constexpr uint16_t MaxParameters = 5;

struct DacEntry {
  uint8_t Register;
  pc::DacColour Colour;
};

struct ColourScheme {
  const char* Word;
  DacEntry Entries[SchemeEntryCount];  // set in this order
};
// Schemes 1 to 5 at index 0 to 4.
extern const ColourScheme SchemeTable[SchemeCount];

struct ColourState {
  // Slots 1 to 10; entry 0 is not used. Each holds a colour number in both
  // halves: background in the high four bits, foreground in the low four.
  uint8_t ColourSlots[ColourSlotCount + 1];
  // The menu screen's attributes; the pick list's are in picklist::PickList.
  uint8_t BackdropAttr;
  uint8_t FooterAttr;
  uint8_t MenuFrameAttr;
  uint8_t WindowAttr;
  // The registers of the scheme applied first, with the values they had before.
  DacEntry KeptColours[SchemeEntryCount];
  // The scheme applied last, from 1; NoScheme when none is in force.
  uint8_t CurrentScheme;
};
extern ColourState Colours;

// Program start: no scheme in force, nothing computed.
void StartColours();

// Reads command parameters 2 on, applies schemes, fills the slots and
// computes the colour state. Ends the program after reporting more than
// MaxParameters parameters or a word it does not know.
void ApplyColourParameters();
// Loads scheme `number` (1 to 5) into the DAC.
void ApplyScheme(uint8_t number);
// Loads one of the five schemes, chosen at random.
void ApplyRandomScheme();
// Whether schemes can be shown: a VGA with a colour display. Says so in a
// message box when not.
bool VgaColoursAvailable();
// Whether the active display is a colour VGA display.
bool VgaColourDisplay();
pc::DacColour GetDacColour(uint8_t reg);
void SetDacColour(uint8_t reg, pc::DacColour colour);
// Writes back the registers that schemes changed; nothing when no scheme is in force.
void RestorePalette();

}  // namespace menus

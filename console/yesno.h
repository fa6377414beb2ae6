// The Yes/No prompt: a one-line question in a framed box, answered in a
// two-choice field.
#pragma once

#include <cstdint>

#include "screen/pstring.h"

namespace console {

enum YesNoChoice : uint8_t { Yes = 0, No = 1 };

// Asks in a box on a row away from the cursor (row 16 when the cursor is on
// row 13 or above, row 8 otherwise); the screen, the window and the cursor
// are as before when it returns. Keys: Left and Right move the bar, Y and N
// answer at once, Enter takes the bar's word, Esc answers escChoice.
// Afterwards KeyCode holds the key that ended the prompt (KeyNone for Esc).
YesNoChoice AskYesNo(rt::StrView question, YesNoChoice initialChoice, YesNoChoice escChoice,
                     uint8_t boxAttr, uint8_t barAttr, uint8_t hotColour);

// The keyboard loop of the field whose first cell is (col, row).
YesNoChoice SelectYesNo(uint8_t col, uint8_t row, YesNoChoice initialChoice, YesNoChoice escChoice,
                        uint8_t boxAttr, uint8_t barAttr, uint8_t hotColour);

// Draws the ten cells " Yes   No " with the bar on the chosen word and the
// letters Y and N in the hot colour.
void DrawYesNo(uint8_t col, uint8_t row, YesNoChoice choice, uint8_t boxAttr, uint8_t barAttr,
               uint8_t hotColour);

}  // namespace console

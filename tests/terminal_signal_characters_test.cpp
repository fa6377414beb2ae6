// The interrupt and suspend characters stay signals in the program's raw
// modes, and the too-small message names the interrupt character.
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/terminal/logic/screen_place.h"
#include "host/terminal/logic/signal_characters.h"
#include "host/terminal/logic/too_small_message.h"

namespace {

// The modes start zeroed, so flags and characters not set here are 0. The quit character is given
// a real value so that a test can see it being disabled.
termios ShellModes(cc_t interrupt = 0x03, cc_t suspend = 0x1A, bool signals = true) {
  termios modes{};
  modes.c_lflag = ICANON | ECHO | IEXTEN | (signals ? ISIG : 0);
  modes.c_cc[VINTR] = interrupt;
  modes.c_cc[VSUSP] = suspend;
  modes.c_cc[VQUIT] = 0x1C;
  return modes;
}

// Clears the flags but leaves c_cc as the shell had it, so the shell's characters are still there
// when signals are switched on again.
termios Raw(const termios& shell) {
  termios raw = shell;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ISIG | IEXTEN | ECHO);
  return raw;
}

// ISIG alone comes back; line editing, echo and extended input stay off. With ISIG on, the
// terminal driver would turn the quit character into SIGQUIT, so its slot has to be disabled for
// the key to reach the program.
TEST(SignalCharacters, TheShellsInterruptAndSuspendWorkTheQuitCharacterIsAKey) {
  const termios shell = ShellModes(0x18, 0x1A);  // stty intr ^X
  const termios modes = term::WithSignalCharacters(Raw(shell), shell);
  EXPECT_NE(modes.c_lflag & ISIG, 0u);
  EXPECT_EQ(modes.c_lflag & (ICANON | ECHO | IEXTEN), 0u);
  EXPECT_EQ(modes.c_cc[VINTR], 0x18);
  EXPECT_EQ(modes.c_cc[VSUSP], 0x1A);
  EXPECT_EQ(modes.c_cc[VQUIT], _POSIX_VDISABLE);
}

// The interrupt slot still holds 0x03 here, but without ISIG it raises no signal, so no name may
// be offered for quitting.
TEST(SignalCharacters, ATerminalWithoutSignalCharactersKeepsThemKeys) {
  const termios shell = ShellModes(0x03, 0x1A, false);  // stty -isig
  const termios modes = term::WithSignalCharacters(Raw(shell), shell);
  EXPECT_EQ(modes.c_lflag & ISIG, 0u);
  EXPECT_EQ(term::InterruptCharacterName(shell), "");
}

// A control character is named by the character 0x40 away: 0x03 gives 0x43, "C", and 0x7F gives
// 0x3F, "?". A printable character names itself; a disabled or non-ASCII one has no name.
TEST(SignalCharacters, TheInterruptCharactersName) {
  struct Case {
    cc_t Character;
    std::string Name;
  };
  for (const Case& c : {Case{0x03, "Ctrl-C"}, Case{0x18, "Ctrl-X"}, Case{0x7F, "Ctrl-?"},
                        Case{'q', "q"}, Case{_POSIX_VDISABLE, ""}, Case{0xE9, ""}})
    EXPECT_EQ(term::InterruptCharacterName(ShellModes(c.Character)), c.Name) << int(c.Character);
}

// Lines break at the terminal's width. The first line is 68 characters long, and adding " 70"
// would make 71, one more than the 70 columns allow.
TEST(TooSmallMessage, SaysWhatIsNeededAndWhatToDo) {
  EXPECT_EQ(term::TooSmallMessage(term::PlaceScreen(70, 20, 24), "Ctrl-C"),
            (std::vector<std::string>{
                "Tolkar needs a terminal of at least 80 x 24 characters; this one has",
                "70 x 20. Make the window at least 80 x 24, or press Ctrl-C to quit.",
            }));
  // A window made smaller than the 25 rows chosen at the start; no
  // interrupt character.
  EXPECT_EQ(term::TooSmallMessage(term::PlaceScreen(100, 24, 25), ""),
            (std::vector<std::string>{
                "Tolkar needs a terminal of at least 80 x 25 characters; this one has 100 x 24. "
                "Make the window at",
                "least 80 x 25."}));
  // As many lines as the terminal has.
  EXPECT_EQ(term::TooSmallMessage(term::PlaceScreen(20, 2, 24), "Ctrl-C").size(), 2u);
  // A terminal of no size gives no lines at all, so the first line may be taken only where the
  // size is known to be larger.
  EXPECT_TRUE(term::TooSmallMessage(term::PlaceScreen(0, 0, 24), "Ctrl-C").empty());
}

// The manual is read as binary because the search includes its CR LF line ends. A change to the
// message's wording or wrapping has to be made in the manual as well; a manual that can't be
// opened reads as empty and fails too.
TEST(TooSmallMessage, TheManualQuotesItAsShownOnTheShorterScreen) {
  std::ifstream in(std::string(TOLKAR_SOURCE_DIR) + "/samples/MANUAL.DOC", std::ios::binary);
  std::ostringstream manual;
  manual << in.rdbuf();
  const std::string firstLine = term::TooSmallMessage(term::PlaceScreen(70, 20, 24), "Ctrl-C")[0];
  EXPECT_NE(manual.str().find("\r\n" + firstLine + " ...\r\n"), std::string::npos) << firstLine;
}

}  // namespace

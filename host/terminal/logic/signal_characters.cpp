#include "host/terminal/logic/signal_characters.h"

#include <unistd.h>

namespace term {
namespace {

bool Disabled(cc_t character) { return character == _POSIX_VDISABLE; }

}  // namespace

termios WithSignalCharacters(termios raw, const termios& shell) {
  if ((shell.c_lflag & ISIG) == 0) return raw;
  raw.c_lflag |= ISIG;
  raw.c_cc[VINTR] = shell.c_cc[VINTR];
  raw.c_cc[VSUSP] = shell.c_cc[VSUSP];
  raw.c_cc[VQUIT] = _POSIX_VDISABLE;
  return raw;
}

std::string InterruptCharacterName(const termios& modes) {
  const cc_t character = modes.c_cc[VINTR];
  if ((modes.c_lflag & ISIG) == 0 || Disabled(character)) return {};
  if (character < 0x20) return std::string("Ctrl-") + static_cast<char>(character + 0x40);
  if (character == 0x7F) return "Ctrl-?";
  if (character < 0x7F) return std::string(1, static_cast<char>(character));
  return {};  // a byte of its own in another character set: not to be named here
}

}  // namespace term

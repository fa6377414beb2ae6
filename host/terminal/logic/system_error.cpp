#include "host/terminal/logic/system_error.h"

#include <clocale>
#include <cstring>

namespace term {

std::string SystemErrorText(int error) {
  static const bool localeLoaded = [] {
    // The character set too, which the messages are written in.
    std::setlocale(LC_CTYPE, "");
    std::setlocale(LC_MESSAGES, "");
    return true;
  }();
  (void)localeLoaded;
  return std::strerror(error);
}

}  // namespace term

#include "host/terminal/terminfo.h"

#include <term.h>

namespace terminfo {
namespace {

// tputs hands its bytes to a function; this is where they go.
std::string* tputsTarget = nullptr;

int CollectByte(int ch) {
  tputsTarget->push_back(static_cast<char>(ch));
  return ch;
}

}  // namespace

SetUpResult SetUp(const char* type, int fd) {
  int error = 0;
  if (setupterm(type, fd, &error) == 0) return SetUpResult::Ready;
  if (error == 1) return SetUpResult::PrintsOnPaper;
  if (error == -1) return SetUpResult::NoDatabase;
  return SetUpResult::NotKnown;
}

std::string String(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  return value;
}

bool Flag(const char* name) { return tigetflag(name) > 0; }

int Number(const char* name) { return tigetnum(name); }

std::string Put(const std::string& capability) {
  if (capability.empty()) return {};
  std::string out;
  tputsTarget = &out;
  tputs(capability.c_str(), 1, CollectByte);
  tputsTarget = nullptr;
  return out;
}

std::string Fill(const std::string& capability, int first, int second, int third) {
  if (capability.empty()) return {};
  const char* filled = tiparm(capability.c_str(), first, second, third);
  return filled == nullptr ? std::string() : Put(filled);
}

}  // namespace terminfo

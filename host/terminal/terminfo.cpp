#include "host/terminal/terminfo.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <optional>

#include "host/terminal/logic/capability_parameters.h"

// curses.h for use_env alone; nothing of curses draws.
#include <curses.h>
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
  // The size is read from the terminal when it is needed, and LINES and
  // COLUMNS do not count: setupterm need not look at either.
  use_env(FALSE);
  if (setupterm(type, fd, &error) == 0) return SetUpResult::Ready;
  if (error == 1) return SetUpResult::PrintsOnPaper;
  if (error == -1) return SetUpResult::NoDatabase;
  return SetUpResult::NotKnown;
}

namespace {

// Which wanted extended capability a name and type are: an open-addressed
// table of places in the wanted list, by a name packed into a number. A
// name of more than eight characters is none that is wanted here.
class ExtendedNames {
 public:
  // Small, as it stands on the stack: the program wants some 80.
  static constexpr int SlotBits = 8;
  static constexpr size_t MostWanted = (1u << SlotBits) / 2;
  // False when there are more than MostWanted extended names, or one too long.
  bool Take(std::span<const Wanted> wanted) {
    wanted_ = wanted;
    size_t taken = 0;
    for (size_t at = 0; at < wanted.size(); ++at) {
      if (wanted[at].Place >= 0) continue;
      const uint64_t key = Packed(wanted[at].Name);
      if (key == 0 || ++taken > MostWanted) return false;
      size_t slot = SlotOf(key, wanted[at].Type);
      while (slots_[slot] != 0) slot = (slot + 1) % slots_.size();
      slots_[slot] = static_cast<uint16_t>(at + 1);
    }
    return true;
  }
  // The place in the wanted list of `name` of type `type`, if it is wanted.
  std::optional<size_t> Find(const char* name, Kind type) const {
    const uint64_t key = Packed(name);
    if (key == 0) return std::nullopt;
    for (size_t slot = SlotOf(key, type); slots_[slot] != 0; slot = (slot + 1) % slots_.size()) {
      const size_t at = slots_[slot] - 1u;
      if (wanted_[at].Type == type && Packed(wanted_[at].Name) == key) return at;
    }
    return std::nullopt;
  }

 private:
  // 0 for a name too long (or empty).
  static uint64_t Packed(const char* name) {
    uint64_t key = 0;
    for (size_t length = 0; name[length] != '\0'; ++length) {
      if (length == sizeof key) return 0;
      key = key << 8 | static_cast<unsigned char>(name[length]);
    }
    return key;
  }
  static size_t SlotOf(uint64_t key, Kind type) {
    const uint64_t mixed = (key + static_cast<uint64_t>(type)) * 0x9E3779B97F4A7C15u;
    return static_cast<size_t>(mixed >> (64 - SlotBits));
  }

  std::span<const Wanted> wanted_;
  // Places in wanted_ plus one; 0: free. At most half full.
  std::array<uint16_t, 1u << SlotBits> slots_{};
};

bool Present(const char* value) {
  // Absent, or cancelled (-1) by a later part of the description.
  return value != nullptr && value != reinterpret_cast<const char*>(-1);
}

Value StringValue(const char* text) {
  return {-1, Present(text) ? std::string_view(text) : std::string_view()};
}

// The legacy entry (the one term.h shows) holds numbers as short, those
// above its largest cut down to it: such a number is asked for by name.
int NumberAt(const TERMTYPE& entry, int at, const char* name) {
  const short number = entry.Numbers[at];
  if (number == std::numeric_limits<short>::max()) return tigetnum(name);
  return number >= 0 ? number : -1;  // absent or cancelled
}

Value ValueAt(const TERMTYPE& entry, Kind type, int at, const char* name) {
  switch (type) {
    case Kind::Flag: return {entry.Booleans[at], {}};
    case Kind::Number: return {NumberAt(entry, at, name), {}};
    case Kind::String: break;
  }
  return StringValue(entry.Strings[at]);
}

Value ByName(const Wanted& wanted) {
  switch (wanted.Type) {
    case Kind::Flag: return {tigetflag(wanted.Name), {}};
    case Kind::Number: return {tigetnum(wanted.Name), {}};
    case Kind::String: break;
  }
  return StringValue(tigetstr(wanted.Name));
}

// What tigetflag, tigetnum and tigetstr give for a name they do not know.
Value Unknown(Kind type) { return {type == Kind::Number ? -2 : -1, {}}; }

// Of each type: terminfo's standard names, and the description's counts.
struct Part {
  NCURSES_CONST char* const* StandardNames;
  int StandardCount, Count, Extended;
};

Part PartOf(const TERMTYPE& entry, Kind type) {
  switch (type) {
    case Kind::Flag: return {boolnames, BOOLCOUNT, entry.num_Booleans, entry.ext_Booleans};
    case Kind::Number: return {numnames, NUMCOUNT, entry.num_Numbers, entry.ext_Numbers};
    case Kind::String: break;
  }
  return {strnames, STRCOUNT, entry.num_Strings, entry.ext_Strings};
}

}  // namespace

void Read(std::span<const Wanted> wanted, std::span<Value> values) {
  ExtendedNames extended;
  if (cur_term == nullptr || !extended.Take(wanted)) {
    for (size_t at = 0; at < wanted.size(); ++at) values[at] = ByName(wanted[at]);
    return;
  }
  // Read only, as the header allows. The standard capabilities come first
  // in each array, in the order of terminfo's lists of names; the extended
  // ones follow, and their names are those of the extended flags, then
  // numbers, then strings.
  const TERMTYPE& entry = cur_term->type;
  for (size_t at = 0; at < wanted.size(); ++at) {
    const Wanted& capability = wanted[at];
    if (capability.Place < 0) {
      values[at] = Unknown(capability.Type);
      continue;
    }
    const Part part = PartOf(entry, capability.Type);
    const bool placed =
        capability.Place < std::min(part.StandardCount, part.Count - part.Extended) &&
        std::strcmp(part.StandardNames[capability.Place], capability.Name) == 0;
    values[at] = placed ? ValueAt(entry, capability.Type, capability.Place, capability.Name)
                        : ByName(capability);
  }
  int name = 0;
  for (Kind type : {Kind::Flag, Kind::Number, Kind::String}) {
    const Part part = PartOf(entry, type);
    for (int index = 0; index < part.Extended; ++index) {
      const char* extendedName = entry.ext_Names[name + index];
      if (const std::optional<size_t> at = extended.Find(extendedName, type))
        values[*at] = ValueAt(entry, type, part.Count - part.Extended + index, extendedName);
    }
    name += part.Extended;
  }
}

std::string Put(const std::string& capability) {
  if (capability.empty()) return {};
  // tputs changes nothing but the padding ($<...>).
  if (capability.find("$<") == std::string::npos) return capability;
  std::string out;
  tputsTarget = &out;
  tputs(capability.c_str(), 1, CollectByte);
  tputsTarget = nullptr;
  return out;
}

std::string Fill(const std::string& capability, int first, int second, int third) {
  return Fill(capability, FillingTakes(capability), first, second, third);
}

std::string Fill(const std::string& capability, bool ownFillingTakes, int first, int second,
                 int third) {
  if (capability.empty()) return {};
  // tiparm only for what the program's own filling does not take.
  if (std::string filled; ownFillingTakes && FillTaken(capability, first, second, third, filled))
    return Put(filled);
  const char* filled = tiparm(capability.c_str(), first, second, third);
  return filled == nullptr ? std::string() : Put(filled);
}

}  // namespace terminfo

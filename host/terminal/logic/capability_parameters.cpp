#include "host/terminal/logic/capability_parameters.h"

#include <array>
#include <charconv>
#include <climits>
#include <cstddef>
#include <system_error>

namespace terminfo {
namespace {

// Where the part that a %t found false (else: %e) leaves off: after the
// %e or %; that ends it at its own level (`orElse`: a %e too), or the end.
size_t SkipFrom(std::string_view text, size_t at, bool orElse) {
  int level = 0;
  while (at < text.size()) {
    if (text[at] == '%' && at + 1 < text.size()) {
      const char code = text[++at];
      if (code == '?') {
        ++level;
      } else if (code == ';') {
        if (level == 0) return at + 1;
        --level;
      } else if (code == 'e' && orElse && level == 0) {
        return at + 1;
      }
    }
    ++at;
  }
  return at;
}

// Whether every code of `text`, run or not, is one that FillParameters
// takes: the library reads the whole string first (a %s anywhere makes
// the parameter before it a string), so a code not taken anywhere leaves
// it all to the library. `anyParameter`: a %p is among them.
bool TakesEveryCode(std::string_view text, bool& anyParameter) {
  auto digit = [&](size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
  for (size_t at = 0; at < text.size();) {
    if (text[at] != '%') {
      ++at;
      continue;
    }
    if (at + 1 >= text.size()) return false;
    const char what = text[at + 1];
    at += 2;
    switch (what) {
      case 'p':
        if (at >= text.size() || text[at] < '1' || text[at] > '3') return false;
        anyParameter = true;
        ++at;
        break;
      case '{':
        if (!digit(at)) return false;
        while (digit(at)) ++at;
        if (at >= text.size() || text[at] != '}') return false;
        ++at;
        break;
      case '\'':
        if (at + 1 >= text.size() || text[at + 1] != '\'') return false;
        at += 2;
        break;
      default:
        if (std::string_view("%dc+-*/m&|^=<>AO!~i?te;").find(what) == std::string_view::npos)
          return false;
        break;
    }
  }
  return true;
}

// Arithmetic that wraps past the ends of int, as the library's does.
int Wrapped(unsigned value) { return static_cast<int>(value); }

}  // namespace

bool FillParameters(std::string_view text, int first, int second, int third, std::string& out) {
  return FillingTakes(text) && FillTaken(text, first, second, third, out);
}

bool FillingTakes(std::string_view text) {
  // Without %p the library takes the parameters in termcap's way.
  bool anyParameter = false;
  if (!TakesEveryCode(text, anyParameter)) return false;
  return anyParameter || text.find('%') == std::string_view::npos;
}

bool FillTaken(std::string_view text, int first, int second, int third, std::string& out) {
  // Filled here, then appended: no capability this takes fills more.
  std::array<char, 128> filled;
  size_t size = 0;
  std::array<int, 3> parameters = {first, second, third};
  std::array<int, 20> stack;
  size_t depth = 0;
  bool incremented = false;
  auto push = [&](int value) {
    if (depth == stack.size()) return false;
    stack[depth++] = value;
    return true;
  };
  for (size_t at = 0; at < text.size();) {
    if (text[at] != '%') {
      if (size == filled.size()) return false;
      filled[size++] = text[at++];
      continue;
    }
    if (at + 1 >= text.size()) return false;
    const char what = text[at + 1];
    at += 2;
    // Codes that take no value off the stack.
    switch (what) {
      case '%':
        if (size == filled.size()) return false;
        filled[size++] = '%';
        continue;
      case 'p': {
        if (at >= text.size() || text[at] < '1' || text[at] > '3') return false;
        if (!push(parameters[text[at] - '1'])) return false;
        ++at;
        continue;
      }
      case '{': {
        int number = 0;
        size_t digits = at;
        while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9' &&
               number < 100000000)
          number = number * 10 + (text[digits++] - '0');
        if (digits == at || digits >= text.size() || text[digits] != '}') return false;
        if (!push(number)) return false;
        at = digits + 1;
        continue;
      }
      case '\'': {
        if (at + 1 >= text.size() || text[at + 1] != '\'') return false;
        if (!push(static_cast<unsigned char>(text[at]))) return false;
        at += 2;
        continue;
      }
      case 'i':
        if (incremented) return false;
        incremented = true;
        parameters[0] = Wrapped(static_cast<unsigned>(parameters[0]) + 1u);
        parameters[1] = Wrapped(static_cast<unsigned>(parameters[1]) + 1u);
        continue;
      case '?': continue;
      case ';': continue;
      case 'e': at = SkipFrom(text, at, false); continue;
      default: break;
    }
    // Codes that take one value.
    if (depth == 0) return false;
    const int top = stack[depth - 1];
    switch (what) {
      case 'd': {
        --depth;
        const auto written =
            std::to_chars(filled.data() + size, filled.data() + filled.size(), top);
        if (written.ec != std::errc()) return false;
        size = static_cast<size_t>(written.ptr - filled.data());
        continue;
      }
      case 'c':
        // The library makes 0 another byte, and a NUL would end its string.
        if (static_cast<char>(top) == '\0' || size == filled.size()) return false;
        --depth;
        filled[size++] = static_cast<char>(top);
        continue;
      case 't':
        --depth;
        if (top == 0) at = SkipFrom(text, at, true);
        continue;
      case '!': stack[depth - 1] = !top; continue;
      case '~': stack[depth - 1] = ~top; continue;
      default: break;
    }
    // Codes that take two: the one below the top first.
    if (depth < 2) return false;
    const int below = stack[depth - 2];
    int result = 0;
    switch (what) {
      case '+': result = Wrapped(static_cast<unsigned>(below) + static_cast<unsigned>(top)); break;
      case '-': result = Wrapped(static_cast<unsigned>(below) - static_cast<unsigned>(top)); break;
      case '*': result = Wrapped(static_cast<unsigned>(below) * static_cast<unsigned>(top)); break;
      case '/':
        if (top == 0 || (top == -1 && below == INT_MIN)) return false;
        result = below / top;
        break;
      case 'm':
        if (top == 0 || (top == -1 && below == INT_MIN)) return false;
        result = below % top;
        break;
      case '&': result = below & top; break;
      case '|': result = below | top; break;
      case '^': result = below ^ top; break;
      case '=': result = below == top; break;
      case '<': result = below < top; break;
      case '>': result = below > top; break;
      case 'A': result = below && top; break;
      case 'O': result = below || top; break;
      default: return false;  // %s, %l, %P, %g, flags, widths, %x...
    }
    --depth;
    stack[depth - 1] = result;
  }
  out.append(filled.data(), size);
  return true;
}

}  // namespace terminfo

#include "host/terminal/logic/capability_parameters.h"

#include <array>
#include <charconv>
#include <climits>
#include <cstddef>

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

}  // namespace

bool FillParameters(std::string_view text, int first, int second, int third, std::string& out) {
  // Without %p the library takes the parameters in termcap's way.
  const bool anyCode = text.find('%') != std::string_view::npos;
  if (anyCode && text.find("%p") == std::string_view::npos) return false;
  const size_t start = out.size();
  auto refuse = [&] {
    out.resize(start);
    return false;
  };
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
    const size_t code = text.find('%', at);
    if (code == std::string_view::npos) {
      out.append(text, at);
      break;
    }
    out.append(text, at, code - at);
    if (code + 1 >= text.size()) return refuse();
    const char what = text[code + 1];
    at = code + 2;
    // Codes that take no value off the stack.
    switch (what) {
      case '%': out += '%'; continue;
      case 'p': {
        if (at >= text.size() || text[at] < '1' || text[at] > '3') return refuse();
        if (!push(parameters[text[at] - '1'])) return refuse();
        ++at;
        continue;
      }
      case '{': {
        int number = 0;
        size_t digits = at;
        while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9' &&
               number < 100000000)
          number = number * 10 + (text[digits++] - '0');
        if (digits == at || digits >= text.size() || text[digits] != '}') return refuse();
        if (!push(number)) return refuse();
        at = digits + 1;
        continue;
      }
      case '\'': {
        if (at + 1 >= text.size() || text[at + 1] != '\'') return refuse();
        if (!push(static_cast<unsigned char>(text[at]))) return refuse();
        at += 2;
        continue;
      }
      case 'i':
        if (incremented) return refuse();
        incremented = true;
        ++parameters[0];
        ++parameters[1];
        continue;
      case '?': continue;
      case ';': continue;
      case 'e': at = SkipFrom(text, at, false); continue;
      default: break;
    }
    // Codes that take one value.
    if (depth == 0) return refuse();
    const int top = stack[depth - 1];
    switch (what) {
      case 'd': {
        --depth;
        char digits[12];
        const auto written = std::to_chars(digits, digits + sizeof digits, top);
        out.append(digits, written.ptr);
        continue;
      }
      case 'c':
        // The library makes 0 another byte, and a NUL would end its string.
        if (static_cast<char>(top) == '\0') return refuse();
        --depth;
        out += static_cast<char>(top);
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
    if (depth < 2) return refuse();
    const int below = stack[depth - 2];
    int result = 0;
    switch (what) {
      case '+': result = static_cast<int>(static_cast<unsigned>(below) + static_cast<unsigned>(top)); break;
      case '-': result = static_cast<int>(static_cast<unsigned>(below) - static_cast<unsigned>(top)); break;
      case '*': result = static_cast<int>(static_cast<unsigned>(below) * static_cast<unsigned>(top)); break;
      case '/':
        if (top == 0 || (top == -1 && below == INT_MIN)) return refuse();
        result = below / top;
        break;
      case 'm':
        if (top == 0 || (top == -1 && below == INT_MIN)) return refuse();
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
      default: return refuse();  // %s, %l, %P, %g, flags, widths, %x...
    }
    --depth;
    stack[depth - 1] = result;
  }
  return true;
}

}  // namespace terminfo

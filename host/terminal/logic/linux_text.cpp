#include "host/terminal/logic/linux_text.h"

#include <algorithm>

#include "host/terminal/logic/cp437.h"

namespace term {

namespace {

constexpr char Unknown = '?';
constexpr char CarriageReturn = 13;
constexpr char LineFeed = 10;

// The character that starts at `at` and its length in bytes; nullopt when
// the bytes there are not well-formed UTF-8 (overlong forms, surrogates and
// values past U+10FFFF included).
std::optional<char32_t> NextCharacter(const std::string& bytes, size_t at, size_t& length) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  unsigned char lead = byte(at);
  char32_t minimum = 0;
  char32_t ch = 0;
  if (lead < 0x80) {
    length = 1;
    return lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, ch = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, ch = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, ch = lead & 0x07, minimum = 0x10000;
  } else {
    return std::nullopt;
  }
  if (at + length > bytes.size()) return std::nullopt;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return std::nullopt;
    ch = ch << 6 | (byte(at + i) & 0x3F);
  }
  if (ch < minimum || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return std::nullopt;
  return ch;
}

// The code page 437 byte of each character of a UTF-8 text; nullopt when
// the text is not valid UTF-8. SourceStart still lacks its closing entry.
std::optional<vpc::DecodedText> DecodeUtf8(const std::string& bytes) {
  vpc::DecodedText decoded;
  size_t at = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  while (at < bytes.size()) {
    size_t length = 0;
    std::optional<char32_t> ch = NextCharacter(bytes, at, length);
    if (!ch) return std::nullopt;
    decoded.Text += static_cast<char>(Cp437CodeOf(*ch).value_or(Unknown));
    decoded.SourceStart.push_back(at);
    at += length;
  }
  return decoded;
}

// The bytes as they are, each standing for itself.
vpc::DecodedText KeepBytes(const std::string& bytes) {
  vpc::DecodedText kept;
  kept.Text = bytes;
  for (size_t at = 0; at < bytes.size(); ++at) kept.SourceStart.push_back(at);
  return kept;
}

// A carriage return, standing for no byte of the file, before each line feed.
vpc::DecodedText WithCarriageReturns(const vpc::DecodedText& text) {
  vpc::DecodedText result;
  for (size_t i = 0; i < text.Text.size(); ++i) {
    if (text.Text[i] == LineFeed) {
      result.Text += CarriageReturn;
      result.SourceStart.push_back(text.SourceStart[i]);
    }
    result.Text += text.Text[i];
    result.SourceStart.push_back(text.SourceStart[i]);
  }
  return result;
}

}  // namespace

std::optional<vpc::DecodedText> LinuxTextCodec::Decode(const std::string& bytes) const {
  const bool unixLineEnds = bytes.find(CarriageReturn) == std::string::npos &&
                            bytes.find(LineFeed) != std::string::npos;
  const bool ascii = std::all_of(bytes.begin(), bytes.end(),
                                 [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
  if (ascii && !unixLineEnds) return std::nullopt;
  std::optional<vpc::DecodedText> decoded = DecodeUtf8(bytes);
  if (!decoded && !unixLineEnds) return std::nullopt;
  vpc::DecodedText text = decoded ? std::move(*decoded) : KeepBytes(bytes);
  if (unixLineEnds) text = WithCarriageReturns(text);
  text.SourceStart.push_back(bytes.size());
  return text;
}

}  // namespace term

// Length-prefixed strings with a fixed maximum length.
//
// A value longer than the maximum is cut when it is stored. Positions are
// 1-based, as in the rest of the program: At(1) is the first character.
// The text is always followed by a NUL byte so that it can be handed to
// services that want a zero-terminated name.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rt {

// A read-only view of characters; at most 255 of them.
class StrView {
 public:
  constexpr StrView() : text_(""), length_(0) {}
  constexpr StrView(const char* text, uint8_t length) : text_(text), length_(length) {}
  // A zero-terminated literal or buffer; cut at 255 characters.
  constexpr StrView(const char* text) : text_(text), length_(CountUpTo255(text)) {}

  constexpr const char* Data() const { return text_; }
  constexpr uint8_t Length() const { return length_; }
  constexpr bool Empty() const { return length_ == 0; }
  // 1-based; a position outside the text gives NUL.
  constexpr char At(uint16_t pos) const {
    return pos >= 1 && pos <= length_ ? text_[pos - 1] : '\0';
  }
  // Position (1-based) of the first ch, 0 when there is none.
  constexpr uint8_t Pos(char ch) const {
    for (uint8_t i = 0; i < length_; ++i)
      if (text_[i] == ch) return static_cast<uint8_t>(i + 1);
    return 0;
  }
  // The characters from pos (1-based) on, at most count of them.
  constexpr StrView Sub(uint16_t pos, uint16_t count = 255) const {
    if (pos < 1 || pos > length_) return StrView(text_ + length_, 0);
    uint16_t rest = static_cast<uint16_t>(length_ - pos + 1);
    return StrView(text_ + pos - 1, static_cast<uint8_t>(count < rest ? count : rest));
  }

  friend constexpr bool operator==(StrView a, StrView b) {
    if (a.length_ != b.length_) return false;
    for (uint8_t i = 0; i < a.length_; ++i)
      if (a.text_[i] != b.text_[i]) return false;
    return true;
  }

 private:
  static constexpr uint8_t CountUpTo255(const char* text) {
    uint8_t n = 0;
    while (n < 255 && text[n] != '\0') ++n;
    return n;
  }

  const char* text_;
  uint8_t length_;
};

template <uint8_t Max>
class PString {
 public:
  static constexpr uint8_t MaxLength = Max;

  constexpr PString() : length_(0), text_{} {}
  constexpr PString(StrView value) : PString() { Assign(value); }
  constexpr PString(const char* value) : PString() { Assign(StrView(value)); }
  template <uint8_t Other>
  constexpr PString(const PString<Other>& value) : PString() {
    Assign(value.View());
  }
  constexpr PString(const PString& value) : PString() { Assign(value.View()); }

  constexpr PString& operator=(const PString& value) { return Assign(value.View()); }
  template <uint8_t Other>
  constexpr PString& operator=(const PString<Other>& value) {
    return Assign(value.View());
  }
  constexpr PString& operator=(StrView value) { return Assign(value); }
  constexpr PString& operator=(const char* value) { return Assign(StrView(value)); }

  constexpr PString& Assign(StrView value) {
    // The source may overlap this string (a part of itself): copy forward.
    uint8_t n = value.Length() < Max ? value.Length() : Max;
    const char* from = value.Data();
    for (uint8_t i = 0; i < n; ++i) text_[i] = from[i];
    length_ = n;
    text_[length_] = '\0';
    return *this;
  }
  constexpr PString& Append(StrView value) {
    const char* from = value.Data();
    uint8_t n = value.Length();
    for (uint8_t i = 0; i < n && length_ < Max; ++i) text_[length_++] = from[i];
    text_[length_] = '\0';
    return *this;
  }
  constexpr PString& Append(char ch) {
    if (length_ < Max) text_[length_++] = ch;
    text_[length_] = '\0';
    return *this;
  }
  // Appends n in decimal, without leading blanks or zeros.
  constexpr PString& AppendDecimal(uint32_t n) {
    char digits[10] = {};
    uint8_t count = 0;
    do {
      digits[count++] = static_cast<char>('0' + n % 10);
      n /= 10;
    } while (n != 0);
    while (count > 0) Append(digits[--count]);
    return *this;
  }
  constexpr PString& operator+=(StrView value) { return Append(value); }
  constexpr PString& operator+=(char ch) { return Append(ch); }

  // Cuts or keeps the text; never lengthens it.
  constexpr void Truncate(uint8_t length) {
    if (length < length_) {
      length_ = length;
      text_[length_] = '\0';
    }
  }
  constexpr void Clear() { Truncate(0); }
  // Sets character pos (1-based, within the text).
  constexpr void Set(uint8_t pos, char ch) {
    if (pos >= 1 && pos <= length_) text_[pos - 1] = ch;
  }

  constexpr uint8_t Length() const { return length_; }
  constexpr bool Empty() const { return length_ == 0; }
  constexpr char At(uint16_t pos) const { return View().At(pos); }
  constexpr uint8_t Pos(char ch) const { return View().Pos(ch); }
  constexpr StrView Sub(uint16_t pos, uint16_t count = 255) const { return View().Sub(pos, count); }
  constexpr const char* CStr() const { return text_; }
  constexpr StrView View() const { return StrView(text_, length_); }
  constexpr operator StrView() const { return View(); }

  // Room for a reader that fills the characters directly.
  constexpr char* Buffer() { return text_; }
  constexpr void SetLength(uint8_t length) {
    length_ = length < Max ? length : Max;
    text_[length_] = '\0';
  }

 private:
  uint8_t length_;
  char text_[Max + 1];
};

template <uint8_t A, uint8_t B>
constexpr bool operator==(const PString<A>& a, const PString<B>& b) {
  return a.View() == b.View();
}
template <uint8_t A>
constexpr bool operator==(const PString<A>& a, StrView b) {
  return a.View() == b;
}
template <uint8_t A>
constexpr bool operator==(const PString<A>& a, const char* b) {
  return a.View() == StrView(b);
}

using String = PString<255>;

// Joins up to five pieces into a String (cut at 255 characters).
inline String Concat(StrView a, StrView b, StrView c = StrView(), StrView d = StrView(),
                     StrView e = StrView()) {
  String s(a);
  s.Append(b).Append(c).Append(d).Append(e);
  return s;
}

}  // namespace rt

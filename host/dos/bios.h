// Calls on the BIOS and DOS of a real PC, for 16-bit code built with
// g++ -m16: software interrupts with their registers, memory outside the
// program's own segment, and I/O ports.
//
// The compiler takes DS = ES = SS for granted; memory in other segments is
// reached through FS (and GS), which it never uses, and any change of ES or
// DS stays inside one asm statement.
#pragma once

#include <cstdint>

namespace dos {

// Registers in and out of a software interrupt. `carry` is the carry flag
// on return, `zero` the zero flag.
struct Registers {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0;
  uint16_t es = 0;  // in: 0 for the program's own segment; out: ES on return
  bool carry = false, zero = false;
};

// A software interrupt. Its number is part of the instruction.
template <uint8_t Number>
inline void Interrupt(Registers& r) {
  bool carry, zero;
  uint16_t es = r.es;
  if (es == 0) asm("movw %%ds, %0" : "=r"(es));
  asm volatile("pushw %%es\n\tmovw %[es], %%es\n\tint %[number]\n\tmovw %%es, %[es]\n\tpopw %%es"
               : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "+S"(r.si), "+D"(r.di),
                 "=@ccc"(carry), "=@ccz"(zero), [es] "+m"(es)
               : [number] "i"(Number)
               : "memory");
  r.es = es;
  r.carry = carry;
  r.zero = zero;
}

inline void Video(Registers& r) { Interrupt<0x10>(r); }
inline void Keyboard(Registers& r) { Interrupt<0x16>(r); }
inline void Dos(Registers& r) { Interrupt<0x21>(r); }
inline void MouseDriver(Registers& r) { Interrupt<0x33>(r); }
inline void Multiplex(Registers& r) { Interrupt<0x2F>(r); }

// A near pointer's offset in the program's segment.
inline uint16_t Offset(const void* p) {
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p));
}

// The program's own segment (CS = DS = ES = SS in a .COM program).
inline uint16_t OwnSegment() {
  uint16_t segment;
  asm("movw %%ds, %0" : "=r"(segment));
  return segment;
}

inline uint8_t PeekByte(uint16_t segment, uint16_t offset) {
  uint8_t value;
  asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%2), %0"
               : "=q"(value)
               : "r"(segment), "r"(static_cast<uint32_t>(offset))
               : "memory");
  return value;
}

inline uint16_t PeekWord(uint16_t segment, uint16_t offset) {
  uint16_t value;
  asm volatile("movw %w1, %%fs\n\tmovw %%fs:(%2), %0"
               : "=r"(value)
               : "r"(segment), "r"(static_cast<uint32_t>(offset))
               : "memory");
  return value;
}

inline void PokeByte(uint16_t segment, uint16_t offset, uint8_t value) {
  asm volatile("movw %w0, %%fs\n\tmovb %2, %%fs:(%1)"
               :
               : "r"(segment), "r"(static_cast<uint32_t>(offset)), "q"(value)
               : "memory");
}

inline void PokeWord(uint16_t segment, uint16_t offset, uint16_t value) {
  asm volatile("movw %w0, %%fs\n\tmovw %2, %%fs:(%1)"
               :
               : "r"(segment), "r"(static_cast<uint32_t>(offset)), "r"(value)
               : "memory");
}

// Copies `words` 16-bit words from one segment and offset to another.
inline void MoveWords(uint16_t fromSegment, uint16_t fromOffset, uint16_t toSegment,
                      uint16_t toOffset, uint16_t words) {
  asm volatile(
      "pushw %%ds\n\tpushw %%es\n\t"
      "movw %w[to], %%es\n\tmovw %w[from], %%ds\n\t"
      "cld\n\trep movsw\n\t"
      "popw %%es\n\tpopw %%ds"
      : "+S"(fromOffset), "+D"(toOffset), "+c"(words)
      : [from] "r"(fromSegment), [to] "r"(toSegment)
      : "memory");
}

// Fills `words` 16-bit words from segment:offset on with value.
inline void FillWords(uint16_t segment, uint16_t offset, uint16_t value, uint16_t words) {
  asm volatile(
      "pushw %%es\n\tmovw %w[segment], %%es\n\t"
      "cld\n\trep stosw\n\t"
      "popw %%es"
      : "+D"(offset), "+c"(words)
      : [segment] "r"(segment), "a"(value)
      : "memory");
}

inline uint8_t InByte(uint16_t port) {
  uint8_t value;
  asm volatile("inb %w1, %0" : "=a"(value) : "d"(port));
  return value;
}

inline void OutByte(uint16_t port, uint8_t value) {
  asm volatile("outb %0, %w1" : : "a"(value), "d"(port));
}

// The BIOS data area.
constexpr uint16_t BiosDataSegment = 0x40;

}  // namespace dos

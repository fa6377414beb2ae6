// The near heap: first fit from a free list kept in address order; freed
// blocks merge with their free neighbours. Every block starts with its
// size, header included, in 4-byte units of alignment.
#include "host/dos/near_heap.h"

#include <cstdint>
#include <new>

extern "C" char __heap_start[];
extern "C" char __heap_end[];

namespace dos {

namespace {

struct FreeBlock {
  uint32_t Size;  // bytes, header included
  FreeBlock* Next;
};

constexpr uint32_t HeaderSize = sizeof(uint32_t);
constexpr uint32_t MinBlock = sizeof(FreeBlock);

FreeBlock* freeList = nullptr;

char* EndOf(FreeBlock* block) { return reinterpret_cast<char*>(block) + block->Size; }

}  // namespace

void StartNearHeap() {
  uintptr_t start = (reinterpret_cast<uintptr_t>(__heap_start) + 3) & ~uintptr_t{3};
  freeList = reinterpret_cast<FreeBlock*>(start);
  freeList->Size = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(__heap_end) - start) & ~3u;
  freeList->Next = nullptr;
}

void* Allocate(std::size_t size) {
  if (size > 0xFFF0) return nullptr;
  uint32_t wanted = (static_cast<uint32_t>(size) + HeaderSize + 3) & ~3u;
  if (wanted < MinBlock) wanted = MinBlock;
  for (FreeBlock** link = &freeList; *link != nullptr; link = &(*link)->Next) {
    FreeBlock* block = *link;
    if (block->Size < wanted) continue;
    if (block->Size - wanted >= MinBlock) {
      FreeBlock* rest = reinterpret_cast<FreeBlock*>(reinterpret_cast<char*>(block) + wanted);
      rest->Size = block->Size - wanted;
      rest->Next = block->Next;
      block->Size = wanted;
      *link = rest;
    } else {
      *link = block->Next;
    }
    return reinterpret_cast<char*>(block) + HeaderSize;
  }
  return nullptr;
}

void Release(void* pointer) {
  if (pointer == nullptr) return;
  FreeBlock* block = reinterpret_cast<FreeBlock*>(static_cast<char*>(pointer) - HeaderSize);
  FreeBlock* before = nullptr;
  FreeBlock* after = freeList;
  while (after != nullptr && after < block) {
    before = after;
    after = after->Next;
  }
  block->Next = after;
  if (after != nullptr && EndOf(block) == reinterpret_cast<char*>(after)) {
    block->Size += after->Size;
    block->Next = after->Next;
  }
  if (before == nullptr) {
    freeList = block;
  } else if (EndOf(before) == reinterpret_cast<char*>(block)) {
    before->Size += block->Size;
    before->Next = block->Next;
  } else {
    before->Next = block;
  }
}

}  // namespace dos

// The program makes its requests through nothrow new only; the throwing
// forms are left undefined so that a use of them fails to link.
namespace std {
const nothrow_t nothrow{};
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return dos::Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return dos::Allocate(size);
}
void operator delete(void* block) noexcept { dos::Release(block); }
void operator delete[](void* block) noexcept { dos::Release(block); }
void operator delete(void* block, std::size_t) noexcept { dos::Release(block); }
void operator delete[](void* block, std::size_t) noexcept { dos::Release(block); }

// The compiler may call these for copies and clears of larger objects.
extern "C" {

void* memcpy(void* to, const void* from, std::size_t count) {
  void* result = to;
  asm volatile("cld\n\trep movsb" : "+D"(to), "+S"(from), "+c"(count) : : "memory");
  return result;
}

void* memmove(void* to, const void* from, std::size_t count) {
  if (to <= from) return memcpy(to, from, count);
  void* result = to;
  char* lastTo = static_cast<char*>(to) + count - 1;
  const char* lastFrom = static_cast<const char*>(from) + count - 1;
  asm volatile("std\n\trep movsb\n\tcld" : "+D"(lastTo), "+S"(lastFrom), "+c"(count) : : "memory");
  return result;
}

void* memset(void* to, int value, std::size_t count) {
  void* result = to;
  asm volatile("cld\n\trep stosb" : "+D"(to), "+c"(count) : "a"(value) : "memory");
  return result;
}

int memcmp(const void* a, const void* b, std::size_t count) {
  const unsigned char* x = static_cast<const unsigned char*>(a);
  const unsigned char* y = static_cast<const unsigned char*>(b);
  for (std::size_t i = 0; i < count; ++i)
    if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
  return 0;
}

}  // extern "C"

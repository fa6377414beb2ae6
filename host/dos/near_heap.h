// The near heap of a .COM program: the memory between the end of its BSS
// and its stack, for the program's nothrow heap requests.
#pragma once

#include <cstddef>

namespace dos {

// Makes the whole heap free. Called once by the start-up.
void StartNearHeap();

// A block of at least `size` bytes, or null when none is left.
void* Allocate(std::size_t size);
// Gives back a block from Allocate; null is allowed.
void Release(void* block);

}  // namespace dos

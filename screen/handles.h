// DOS file-handle services on devices and files, for the code that drives
// a device itself (the printer device). Each returns 0 or the DOS error code;
// a critical error gives pc::CriticalErrorBase + its number.
#pragma once

#include <cstdint>

namespace rt {

uint16_t CreateHandle(const char* path, uint16_t& handle);                                  // 3Ch
uint16_t CloseHandle(uint16_t handle);                                                      // 3Eh
uint16_t WriteHandle(uint16_t handle, const void* buffer, uint16_t count, uint16_t& done);  // 40h
uint16_t HandleInformation(uint16_t handle, uint16_t& info);                                // 4400h
uint16_t HandleOutputStatus(uint16_t handle, uint8_t& status);                              // 4407h
uint16_t DuplicateHandle(uint16_t handle, uint16_t& duplicate);                             // 45h

}  // namespace rt

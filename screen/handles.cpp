/*
 * Passes each handle call straight to the bound machine and hands back its result unchanged, so
 * error codes and output parameters are whatever that machine gave; BindMachine must have run
 * before the first of these calls.
 */
#include "screen/handles.h"

#include "screen/pc.h"

namespace rt {

uint16_t CreateHandle(const char* path, uint16_t& handle) {
  return pc::Pc().CreateFile(path, handle);
}

uint16_t CloseHandle(uint16_t handle) { return pc::Pc().CloseFile(handle); }

uint16_t WriteHandle(uint16_t handle, const void* buffer, uint16_t count, uint16_t& done) {
  return pc::Pc().WriteFile(handle, buffer, count, done);
}

uint16_t HandleInformation(uint16_t handle, uint16_t& info) {
  return pc::Pc().DeviceInformation(handle, info);
}

uint16_t HandleOutputStatus(uint16_t handle, uint8_t& status) {
  return pc::Pc().OutputStatus(handle, status);
}

uint16_t DuplicateHandle(uint16_t handle, uint16_t& duplicate) {
  return pc::Pc().DuplicateHandle(handle, duplicate);
}

}  // namespace rt

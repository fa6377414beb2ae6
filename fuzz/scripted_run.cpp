// A whole run of the program on the virtual PC: "go" with colour
// parameters, menu files and a key script from the input, through menus,
// submenus, the nesting limit and the hand-off, on the virtual clock. The
// properties checked are those of RunScripted (fuzz/scripted.h).
//
// Input: byte 0 chooses the display (bits 0-1) and a fault (bits 2-3: 1 the
// heap fails after byte 1 + 256 x byte 2 requests, 2 the disk is full
// after byte 1 bytes, 3 reads fail of the file that byte 1 picks); the rest
// is split at "\n@@": part 0 is the command parameters after "go" up to its
// first line feed, then the key script (a keystroke per byte, see
// KeystrokeOfByte); part 1 is TOLKAR.TXT, every further part
// "<name>\n<bytes>" another file.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/check.h"
#include "fuzz/scripted.h"
#include "fuzz/support.h"

namespace {

constexpr size_t MaxParametersLength = 100;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const uint8_t config = data[0];
  const uint16_t parameter = static_cast<uint16_t>(data[1] | data[2] << 8);
  std::vector<std::string> parts =
      fuzzing::Split(std::string(reinterpret_cast<const char*>(data) + 3, size - 3), "\n@@");

  fuzzing::ScriptedRun run;
  run.Display = static_cast<vpc::Display>(config & 3);
  const size_t parametersEnd = parts[0].find('\n');
  run.Parameters = parts[0].substr(0, std::min(parametersEnd, MaxParametersLength));
  if (parametersEnd != std::string::npos)
    for (size_t i = parametersEnd + 1; i < parts[0].size(); ++i)
      run.Keys.push_back(fuzzing::KeystrokeOfByte(static_cast<uint8_t>(parts[0][i])));
  run.Files.assign(parts.begin() + 1, parts.end());

  switch (config >> 2 & 3) {
    case 1: run.Faults = [=](vpc::VirtualPc& pc) { pc.FailHeapAfter(parameter); }; break;
    case 2: run.Faults = [=](vpc::VirtualPc& pc) { pc.FailWritesAfter(parameter & 0xFF); }; break;
    case 3: {
      // Only a file of exactly that name fails: a backslash in front.
      std::string name = parameter % 2 ? "TOLKAR$$.BAT" : "TOLKAR.TXT";
      if (parts.size() > 2) {
        size_t end = parts[2].find('\n');
        if (parameter % 3 == 2) name = fuzzing::SafeFileName(parts[2].substr(0, end));
      }
      run.Faults = [=](vpc::VirtualPc& pc) { pc.FailReadsOf("\\" + name); };
      break;
    }
    default: break;
  }

  fuzzing::RunResult result = fuzzing::RunScripted(run);
  for (const std::string& broken : result.Broken) std::fprintf(stderr, "broken: %s\n", broken.c_str());
  FUZZ_CHECK(result.Broken.empty());
  return 0;
}

// A whole run of the program on the virtual PC: "go" with colour
// parameters, menu files and a key script from the input, through menus,
// submenus, the nesting limit and the hand-off, on the virtual clock. The
// properties checked are those of RunScripted (fuzz/scripted.h).
//
// Input: byte 0 chooses the display (bits 0-1), a fault (bits 2-3: 1 the
// heap fails after byte 1 + 256 x byte 2 requests, 2 the disk is full
// after byte 1 bytes, 3 reads fail of the file that byte 1 picks) and a
// mouse (bit 4; in its key script F8h and three bytes k, c, r are a mouse
// action: a left or right click, or a wheel step, by k % 4, on column
// 1 + c % 80 of row 1 + r % 25); the rest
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
  run.Mouse = (config & 0x10) != 0;
  constexpr uint8_t MouseEscape = 0xF8;
  if (parametersEnd != std::string::npos) {
    const std::string& script = parts[0];
    for (size_t i = parametersEnd + 1; i < script.size(); ++i) {
      const uint8_t byte = static_cast<uint8_t>(script[i]);
      if (run.Mouse && byte == MouseEscape && i + 3 < script.size()) {
        const auto kind = static_cast<fuzzing::MouseKind>(static_cast<uint8_t>(script[i + 1]) % 4);
        run.Keys.push_back(fuzzing::MouseAction(kind, 1 + static_cast<uint8_t>(script[i + 2]) % 80,
                                                1 + static_cast<uint8_t>(script[i + 3]) % 25));
        i += 3;
      } else {
        run.Keys.push_back(fuzzing::KeystrokeOfByte(byte));
      }
    }
  }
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
  for (const std::string& broken : result.Broken)
    std::fprintf(stderr, "broken: %s\n", broken.c_str());
  FUZZ_CHECK(result.Broken.empty());
  return 0;
}

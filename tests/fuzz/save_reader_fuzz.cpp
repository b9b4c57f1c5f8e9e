// Feeds arbitrary bytes to the three save-file readers. A reader may say "no record"; it must
// never crash, and a record it returns must write out and read back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "game/progression/SaveFileFormat.h"

namespace {

template <class Read>
void check(std::span<const uint8_t> input, Read read) {
    auto rec = read(input);
    if (!rec) return;
    auto once = SaveFileFormat::Write(*rec);
    auto again = read(std::span<const uint8_t>(once));
    if (!again || SaveFileFormat::Write(*again) != once) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> input(data, size);
    check(input, [](std::span<const uint8_t> b) { return SaveFileFormat::ReadSaveData(b); });
    check(input, [](std::span<const uint8_t> b) { return SaveFileFormat::ReadShopData(b); });
    check(input, [](std::span<const uint8_t> b) { return SaveFileFormat::ReadCurrentMissions(b); });
    return 0;
}

#pragma once
// The three save files as .NET Remoting Binary Format streams. Writing gives the same shape
// every time (member lists with the first object of a class, later ones referring to it,
// nested objects after their holder); reading also takes the other shapes the format allows
// for these classes, and what a later or another build of the game may write: members and
// classes it does not know are skipped, members of our classes that are missing keep their
// fresh values, integers of another width are taken when the value fits. Anything else is refused.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/progression/SaveRecords.h"

class SaveFileFormat {
public:
    // The library every game class is said to live in, and the list class of the boat list.
    static constexpr std::string_view libraryName = "FlipTide, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";
    static constexpr std::string_view stringListName =
        "System.Collections.Generic.List`1[[System.String, mscorlib, Version=4.0.0.0, Culture=neutral, "
        "PublicKeyToken=b77a5c561934e089]]";

    static std::vector<uint8_t> Write(const SaveData& data);
    static std::vector<uint8_t> Write(const ShopData& data);
    static std::vector<uint8_t> Write(const CurrentMissions& data);

    // nullopt for anything that is not such a record, with the reason in `error`. Never logs:
    // the caller knows which file it was and says so once. `notes` gets what was read but
    // mended (missing members, texts that were not valid UTF-8), one entry each.
    static std::optional<SaveData> ReadSaveData(std::span<const uint8_t> bytes, std::string* error = nullptr,
                                                std::vector<std::string>* notes = nullptr);
    static std::optional<ShopData> ReadShopData(std::span<const uint8_t> bytes, std::string* error = nullptr,
                                                std::vector<std::string>* notes = nullptr);
    static std::optional<CurrentMissions> ReadCurrentMissions(std::span<const uint8_t> bytes,
                                                              std::string* error = nullptr,
                                                              std::vector<std::string>* notes = nullptr);

    // Capacity a list of `count` names has when grown one name at a time (0, 4, 8, 16, ...).
    static int32_t ListCapacity(int32_t count);
};

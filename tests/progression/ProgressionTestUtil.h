#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "game/presentation/Audio.h"
#include "game/progression/Nrbf.h"
#include "game/progression/SaveFileFormat.h"
#include "game/progression/Var.h"
#include "support/TempDataDir.h"

namespace progtest {

using Bytes = std::vector<uint8_t>;

inline Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::string goldenPath(const char* name) {
    return (std::filesystem::path(__FILE__).parent_path() / "golden" / name).string();
}

inline int countLines(const std::string& exact) {
    int n = 0;
    for (const auto& l : eng::Log::Captured())
        if (l.text == exact) ++n;
    return n;
}

// A save file as another writer produces it: another library name, no member types (every
// primitive a typed record), texts as references to strings written after the object, and the
// null text as a null record. The member list is taken from our own file, in our order or
// reversed.
inline Bytes otherBuildSave(const SaveData& rec, bool reversed = false) {
    Bytes ours = SaveFileFormat::Write(rec);
    auto parsed = Nrbf::Parse(ours, [](std::string_view) { return true; });
    const Nrbf::Document& doc = *parsed.document;
    const Nrbf::Object& root = *doc.Find(doc.rootId);

    Nrbf::Writer w;
    w.Header(1, 0);
    w.Library(5, "Game, Version=2.3.0.0, Culture=neutral, PublicKeyToken=null");
    std::vector<std::string> names = doc.MetaOf(root).members;
    std::vector<Nrbf::Value> values = root.values;
    if (reversed) {
        std::reverse(names.begin(), names.end());
        std::reverse(values.begin(), values.end());
    }
    w.ClassWithMembers(1, "SaveData", names, 5);
    int32_t nextString = 100;
    std::vector<std::pair<int32_t, std::string>> strings;
    for (const Nrbf::Value& v : values) {
        if (v.kind == Nrbf::Value::Kind::Primitive) {
            if (auto b = v.AsBoolean()) w.PrimitiveTyped(*b);
            else if (auto i = v.AsInt32()) w.PrimitiveTyped(*i);
            else if (auto d = v.AsDouble()) w.PrimitiveTyped(*d);
            else w.PrimitiveTyped(*v.AsSingle());
        } else if (v.isNull()) {
            w.ObjectNull();
        } else {
            w.MemberReference(nextString);
            strings.emplace_back(nextString++, doc.Resolve(v)->text);
        }
    }
    for (auto& [id, text] : strings) w.ObjectString(id, text);
    w.MessageEnd();
    return std::move(w.bytes);
}

// A fresh data folder and a game that has just been launched: every variable at its launch value.
class FreshGame : public ::testing::Test {
protected:
    testsupport::TempDataDir dir;
    void SetUp() override {
        Var::ResetToInitialValues();
        Audio::enabled = false;
        eng::Log::StartCapture();
    }
    void TearDown() override {
        eng::Log::StopCapture();
        Var::ResetToInitialValues();
    }
};

}  // namespace progtest

#include "content/world/WorldData.h"

#include <set>

#include "content/DataFiles.h"
#include "engine/log/Log.h"

namespace content {
namespace {

const std::set<std::string> kKinds{"flat", "wave", "barrels", "buoys", "poles", "sandbar", "net"};
const std::set<std::string> kShores{"meadow", "beach", "snow", "desert", "rocks"};

void fail(const std::string& file, const std::string& field, const std::string& why) {
    eng::Log::Error("Data file " + file + ": field '" + field + "' " + why + "; using the built-in value");
}

// Optional fields: a missing one keeps the default quietly, a wrong one is reported.
template <class T>
bool readOptional(const nlohmann::json& obj, const std::string& file, const std::string& field, T& out) {
    if (!obj.is_object() || !obj.contains(field)) return false;
    return ReadField(obj, file, field, out);
}

void readNumber(const nlohmann::json& obj, const std::string& file, const std::string& path, const std::string& field,
                float& out, float lo, float hi) {
    float v = out;
    if (!readOptional(obj, file, field, v)) return;
    if (!(v >= lo && v <= hi)) {
        fail(file, path + field, "must be from " + std::to_string(lo) + " to " + std::to_string(hi));
        return;
    }
    out = v;
}

void readInt(const nlohmann::json& obj, const std::string& file, const std::string& path, const std::string& field,
             int& out, int lo, int hi) {
    int v = out;
    if (!readOptional(obj, file, field, v)) return;
    if (v < lo || v > hi) {
        fail(file, path + field, "must be from " + std::to_string(lo) + " to " + std::to_string(hi));
        return;
    }
    out = v;
}

void readColor(const nlohmann::json& obj, const std::string& file, const std::string& path, const std::string& field,
               eng::Color& out) {
    std::string text;
    if (!readOptional(obj, file, field, text)) return;
    eng::Color c;
    if (!eng::Color::TryParseHex(text, c)) {
        fail(file, path + field, "is not a colour like \"#RRGGBB\" (\"" + text + "\")");
        return;
    }
    out = c;
}

void readVector(const nlohmann::json& obj, const std::string& file, const std::string& path, const std::string& field,
                eng::Vector3& out) {
    std::vector<float> v;
    if (!readOptional(obj, file, field, v)) return;
    if (v.size() != 3) {
        fail(file, path + field, "needs three numbers");
        return;
    }
    out = eng::Vector3(v[0], v[1], v[2]);
}

PieceSpec piece(const char* name, const char* kind, const char* type, int buffers, float height = 3.0f) {
    PieceSpec p;
    p.name = name;
    p.kind = kind;
    p.type = type;
    p.buffersNeeded = buffers;
    p.height = height;
    return p;
}

PieceSpec readPiece(const std::string& name, const nlohmann::json& j, const std::string& file, const PieceSpec& base) {
    PieceSpec p = base;
    p.name = name;
    std::string path = "pieces." + name + ".";
    if (!j.is_object()) {
        fail(file, "pieces." + name, "must be an object");
        return p;
    }
    std::string kind = p.kind;
    if (readOptional(j, file, "kind", kind)) {
        if (kKinds.count(kind)) p.kind = kind;
        else fail(file, path + "kind", "names unknown kind '" + kind + "'");
    }
    std::string type = p.type;
    if (readOptional(j, file, "type", type)) {
        if (type == "Jump" || type == "Obstacle") p.type = type;
        else fail(file, path + "type", "must be \"Jump\" or \"Obstacle\"");
    }
    readInt(j, file, path, "buffersNeeded", p.buffersNeeded, 0, 8);
    readNumber(j, file, path, "height", p.height, 0.5f, 12.0f);
    readNumber(j, file, path, "length", p.length, 4.0f, 24.0f);
    readNumber(j, file, path, "side", p.side, -1.0f, 1.0f);
    readNumber(j, file, path, "gap", p.gap, 2.0f, 12.0f);
    if (p.side == 0.0f) p.side = 1.0f;
    return p;
}

std::vector<std::string> readNames(const nlohmann::json& obj, const std::string& file, const std::string& path,
                                   const std::string& field, const WorldData& d) {
    std::vector<std::string> names, out;
    if (!ReadField(obj, file, field, names)) return out;
    for (const auto& n : names) {
        if (d.pieces.count(n)) out.push_back(n);
        else fail(file, path + field, "names unknown piece '" + n + "'; it is left out");
    }
    return out;
}

LevelSpec readLevel(const nlohmann::json& j, const std::string& file, int index, const WorldData& d,
                    const LevelSpec& base) {
    LevelSpec l = base;
    std::string path = "levels[" + std::to_string(index) + "].";
    l.name = "Level" + std::to_string(index + 1);
    readOptional(j, file, "name", l.name);
    readInt(j, file, path, "length", l.length, 1, 400);
    std::vector<std::string> pool = readNames(j, file, path, "pool", d);
    if (!pool.empty()) l.pool = pool;
    else eng::Log::Error("Data file " + file + ": field '" + path + "pool' has no known piece; using the built-in pool");
    std::string shore = l.shore;
    if (readOptional(j, file, "shore", shore)) {
        if (kShores.count(shore)) l.shore = shore;
        else fail(file, path + "shore", "names unknown shore '" + shore + "'");
    }
    readColor(j, file, path, "skyTop", l.skyTop);
    readColor(j, file, path, "skyBottom", l.skyBottom);
    readColor(j, file, path, "water", l.water);
    readColor(j, file, path, "foam", l.foam);
    readColor(j, file, path, "shoreFoam", l.shoreFoam);
    readColor(j, file, path, "sun", l.sun);
    readNumber(j, file, path, "sunIntensity", l.sunIntensity, 0.0f, 4.0f);
    readVector(j, file, path, "sunDirection", l.sunDirection);
    readColor(j, file, path, "ambient", l.ambient);
    readNumber(j, file, path, "ambientIntensity", l.ambientIntensity, 0.0f, 4.0f);
    readColor(j, file, path, "particle1", l.particle1);
    readColor(j, file, path, "particle2", l.particle2);
    readColor(j, file, path, "ground", l.ground);
    readColor(j, file, path, "accent", l.accent);
    readColor(j, file, path, "cloud", l.cloud);
    readInt(j, file, path, "clouds", l.clouds, 0, 3);
    readOptional(j, file, "bossRacer", l.bossRacer);
    readOptional(j, file, "regularRacers", l.regularRacers);
    return l;
}

}  // namespace

WorldData BuiltInWorldData() {
    WorldData d;
    for (const PieceSpec& p : {piece("Flat", "flat", "Jump", 0), piece("SimpleJump", "wave", "Jump", 1, 2.6f),
                               piece("WaveSmall", "wave", "Jump", 1, 3.2f), piece("WaveBig", "wave", "Jump", 2, 4.4f),
                               piece("Barrels", "barrels", "Obstacle", 0), piece("BuoySlalom", "buoys", "Obstacle", 1),
                               piece("PoleGate", "poles", "Obstacle", 0), piece("SandbarLeft", "sandbar", "Obstacle", 1),
                               piece("SandbarRight", "sandbar", "Obstacle", 1)})
        d.pieces[p.name] = p;
    d.pieces["SandbarLeft"].side = -1.0f;
    LevelSpec l;
    l.name = "Lagoon";
    l.length = 40;
    l.pool = {"WaveSmall", "WaveBig", "Barrels", "BuoySlalom", "PoleGate", "SandbarLeft", "SandbarRight"};
    d.levels.push_back(l);
    return d;
}

WorldData LoadWorldData(const std::string& fileName) {
    WorldData d = BuiltInWorldData();
    auto doc = LoadDataFile(fileName);
    if (!doc) return d;
    const auto& j = *doc;
    const std::string& f = fileName;
    if (!j.is_object()) {
        eng::Log::Error("Data file " + f + " must hold an object; using built-in values");
        return d;
    }
    readInt(j, f, "", "finishBufferLength", d.finishBufferLength, 0, 50);
    readNumber(j, f, "", "waterHalfWidth", d.waterHalfWidth, 8.0f, 200.0f);
    readNumber(j, f, "", "wallHeight", d.wallHeight, 0.2f, 10.0f);
    readNumber(j, f, "", "shoreLength", d.shoreLength, 4.0f, 400.0f);
    readNumber(j, f, "", "shoreWidth", d.shoreWidth, 4.0f, 400.0f);
    readNumber(j, f, "", "cameraFieldOfView", d.cameraFieldOfView, 20.0f, 120.0f);
    readNumber(j, f, "", "fogStart", d.fogStart, 0.0f, 5000.0f);
    readNumber(j, f, "", "fogEnd", d.fogEnd, 1.0f, 5000.0f);
    readInt(j, f, "", "skyLayer", d.skyLayer, 14, 31);

    nlohmann::json pieces;
    if (ReadField(j, f, "pieces", pieces)) {
        if (!pieces.is_object()) {
            fail(f, "pieces", "must be an object");
        } else {
            for (auto& [name, spec] : pieces.items()) {
                auto it = d.pieces.find(name);
                d.pieces[name] = readPiece(name, spec, f, it != d.pieces.end() ? it->second : PieceSpec{});
            }
        }
    }
    if (!d.pieces.count("Flat")) d.pieces["Flat"] = piece("Flat", "flat", "Jump", 0);
    std::string simple = d.simpleJump;
    if (readOptional(j, f, "simpleJump", simple)) {
        if (d.pieces.count(simple)) d.simpleJump = simple;
        else fail(f, "simpleJump", "names unknown piece '" + simple + "'");
    }

    nlohmann::json bonus;
    if (readOptional(j, f, "bonusPieces", bonus)) {
        if (!bonus.is_array() || bonus.size() > 6) {
            fail(f, "bonusPieces", "must be a list of at most six lists of piece names");
        } else {
            for (size_t i = 0; i < bonus.size(); ++i) {
                nlohmann::json holder = {{"group", bonus[i]}};
                d.bonusPieces.push_back(readNames(holder, f, "bonusPieces[" + std::to_string(i) + "].", "group", d));
            }
        }
    }

    nlohmann::json levels;
    if (ReadField(j, f, "levels", levels)) {
        if (!levels.is_array() || levels.empty()) {
            fail(f, "levels", "must be a non-empty list");
        } else {
            const LevelSpec base = d.levels.front();
            std::vector<LevelSpec> list;
            for (size_t i = 0; i < levels.size(); ++i) {
                if (!levels[i].is_object()) {
                    fail(f, "levels[" + std::to_string(i) + "]", "must be an object; the level is left out");
                    continue;
                }
                list.push_back(readLevel(levels[i], f, static_cast<int>(i), d, base));
            }
            if (!list.empty()) d.levels = list;
        }
    }
    return d;
}

}  // namespace content

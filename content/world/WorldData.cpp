/*
 * Supplies the world's settings, pieces and levels: a built-in set that a JSON data file may
 * override field by field. Loading starts from the built-in data, so a file that is absent or
 * holds no object still yields a usable world. Pieces are read before everything that refers to
 * them by name, because those names are checked against the piece map as filled so far. A rejected
 * name or list is reported through the reader, and loading goes on.
 */
#include "content/world/WorldData.h"

#include <set>

#include "content/DataFiles.h"
#include "engine/log/Log.h"

namespace content {
namespace {

const std::set<std::string> kKinds{"flat", "wave", "barrels", "buoys", "poles", "sandbar", "net"};
const std::set<std::string> kShores{"meadow", "beach", "snow", "desert", "rocks"};

// Sets only the fields the built-in pieces differ in; the rest, such as length and gap, keep the
// defaults of PieceSpec.
PieceSpec piece(const char* name, const char* kind, const char* type, int buffers, float height = 3.0f) {
    PieceSpec p;
    p.name = name;
    p.kind = kind;
    p.type = type;
    p.buffersNeeded = buffers;
    p.height = height;
    return p;
}

// Overlays the file's fields on a copy of `base`, so a field the file leaves out keeps the base
// value. Even an entry that is not an object returns a named piece, and the caller stores it, so
// that name counts as known afterwards.
PieceSpec readPiece(const std::string& name, const nlohmann::json& j, const DataReader& read, const PieceSpec& base) {
    PieceSpec p = base;
    p.name = name;
    const std::string path = "pieces." + name + ".";
    if (!j.is_object()) {
        read.Fault("pieces." + name, "must be an object", "the built-in piece");
        return p;
    }
    read.Choice(j, path, "kind", kKinds, p.kind);
    read.Choice(j, path, "type", {"Jump", "Obstacle"}, p.type);
    read.Integer(j, path, "buffersNeeded", 0, 8, p.buffersNeeded);
    // Higher waves and narrower gaps than these leave boats stuck on the course for good.
    read.Number(j, path, "height", 0.5f, 8.0f, p.height);
    read.Number(j, path, "length", 4.0f, 24.0f, p.length);
    // Read into a local first: zero lies inside the accepted range but names no side, and this way
    // it never overwrites the side taken from `base`.
    float side = p.side;
    if (read.Number(j, path, "side", -1.0f, 1.0f, side)) {
        if (side != 0.0f) p.side = side;
        else read.Fault(path + "side", "must be -1 (left) or 1 (right), not 0", Describe(p.side));
    }
    read.Number(j, path, "gap", 3.5f, 12.0f, p.gap);
    return p;
}

// Piece names, each one the file defines; unknown ones are left out.
std::vector<std::string> readNames(const nlohmann::json& obj, const DataReader& read, const std::string& path,
                                   const std::string& field, const WorldData& d) {
    // Order and repeats are kept: WaveBig, an unknown name, WaveBig gives WaveBig twice. The
    // result is empty both when the field can't be read and when no name is known, so callers
    // can't tell the two apart.
    std::vector<std::string> names, out;
    if (!read.Texts(obj, path, field, names)) return out;
    for (const auto& n : names) {
        if (d.pieces.count(n)) out.push_back(n);
        else read.Fault(path + field, "names unknown piece '" + n + "'", "the list without it");
    }
    return out;
}

LevelSpec readLevel(const nlohmann::json& j, const DataReader& read, int index, const WorldData& d,
                    const LevelSpec& base) {
    LevelSpec l = base;
    const std::string path = "levels[" + std::to_string(index) + "].";
    // Set before the read, so a level without a name gets one from its position instead of the
    // base level's: index 2 reports faults under "levels[2]." and is called "Level3".
    l.name = "Level" + std::to_string(index + 1);
    read.Text(j, path, "name", l.name);
    // Longer courses than about twice the longest level take the autopilot past ten minutes.
    read.Integer(j, path, "length", 1, 120, l.length);
    std::vector<std::string> pool = readNames(j, read, path, "pool", d);
    // An empty pool never replaces the base one. The base names stay valid because loading adds or
    // overrides pieces but never removes any.
    if (!pool.empty()) l.pool = pool;
    else read.Fault(path + "pool", "has no known piece", "the built-in pool");
    read.Choice(j, path, "shore", kShores, l.shore);
    read.Colour(j, path, "skyTop", l.skyTop);
    read.Colour(j, path, "skyBottom", l.skyBottom);
    read.Colour(j, path, "water", l.water);
    read.Colour(j, path, "foam", l.foam);
    read.Colour(j, path, "shoreFoam", l.shoreFoam);
    read.Colour(j, path, "sun", l.sun);
    read.Number(j, path, "sunIntensity", 0.0f, 4.0f, l.sunIntensity);
    read.Vector(j, path, "sunDirection", 360.0f, l.sunDirection);
    read.Colour(j, path, "ambient", l.ambient);
    read.Number(j, path, "ambientIntensity", 0.0f, 4.0f, l.ambientIntensity);
    read.Colour(j, path, "particle1", l.particle1);
    read.Colour(j, path, "particle2", l.particle2);
    read.Colour(j, path, "ground", l.ground);
    read.Colour(j, path, "accent", l.accent);
    read.Colour(j, path, "cloud", l.cloud);
    read.Integer(j, path, "clouds", 0, 3, l.clouds);
    read.Text(j, path, "bossRacer", l.bossRacer);
    read.Texts(j, path, "regularRacers", l.regularRacers);
    return l;
}

}  // namespace

WorldData BuiltInWorldData() {
    WorldData d;
    for (const PieceSpec& p :
         {piece("Flat", "flat", "Jump", 0), piece("SimpleJump", "wave", "Jump", 1, 2.6f),
          piece("WaveSmall", "wave", "Jump", 1, 3.2f), piece("WaveBig", "wave", "Jump", 2, 4.4f),
          piece("Barrels", "barrels", "Obstacle", 0), piece("BuoySlalom", "buoys", "Obstacle", 1),
          piece("PoleGate", "poles", "Obstacle", 0), piece("SandbarLeft", "sandbar", "Obstacle", 1),
          piece("SandbarRight", "sandbar", "Obstacle", 1)})
        d.pieces[p.name] = p;
    // Must follow the loop, which would otherwise overwrite the entry. SandbarRight keeps the
    // default side.
    d.pieces["SandbarLeft"].side = -1.0f;
    LevelSpec l;
    l.name = "Lagoon";
    l.length = 40;
    // Flat and SimpleJump are pieces too but are left out of this pool.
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
    const DataReader read(fileName);
    read.Integer(j, "", "finishBufferLength", 0, 50, d.finishBufferLength);
    read.Number(j, "", "waterHalfWidth", 8.0f, 200.0f, d.waterHalfWidth);
    read.Number(j, "", "wallHeight", 0.2f, 10.0f, d.wallHeight);
    read.Number(j, "", "shoreLength", 4.0f, 400.0f, d.shoreLength);
    read.Number(j, "", "shoreWidth", 4.0f, 400.0f, d.shoreWidth);
    read.Number(j, "", "cameraFieldOfView", 20.0f, 120.0f, d.cameraFieldOfView);
    read.Number(j, "", "fogStart", 0.0f, 5000.0f, d.fogStart);
    read.Number(j, "", "fogEnd", 1.0f, 5000.0f, d.fogEnd);
    read.Integer(j, "", "skyLayer", 14, 31, d.skyLayer);

    if (const nlohmann::json* pieces = read.Object(j, "", "pieces", true))
        for (auto& [name, spec] : pieces->items()) {
            auto it = d.pieces.find(name);
            // A name already in the map is refined from its present values; a new name starts from
            // a default PieceSpec. So a file can change only the height of WaveBig and keep its
            // two buffers.
            d.pieces[name] = readPiece(name, spec, read, it != d.pieces.end() ? it->second : PieceSpec{});
        }
    if (!d.pieces.count("Flat")) d.pieces["Flat"] = piece("Flat", "flat", "Jump", 0);
    std::string simple = d.simpleJump;
    if (read.Text(j, "", "simpleJump", simple)) {
        if (d.pieces.count(simple)) d.simpleJump = simple;
        else read.Fault("simpleJump", "names unknown piece '" + simple + "'", Describe(d.simpleJump));
    }

    if (const nlohmann::json* bonus = read.List(j, "", "bonusPieces", false)) {
        if (bonus->size() > 6) {
            read.Fault("bonusPieces", "must be a list of at most six lists of piece names", "none");
        } else {
            for (size_t i = 0; i < bonus->size(); ++i) {
                // readNames looks a list up by field name, while each bonus group is a bare list,
                // so it is wrapped in an object. A group without known names is still added as an
                // empty list, which keeps later groups at their index in the file.
                nlohmann::json holder = {{"group", (*bonus)[i]}};
                d.bonusPieces.push_back(readNames(holder, read, "bonusPieces[" + std::to_string(i) + "].", "group", d));
            }
        }
    }

    if (const nlohmann::json* levels = read.List(j, "", "levels", true)) {
        // A copy, since the list it comes from is replaced below. Each level starts from the
        // built-in one, not from the level before it, so reordering levels in the file does not
        // change their inherited values.
        const LevelSpec base = d.levels.front();
        std::vector<LevelSpec> list;
        for (const DataReader::Entry& entry : read.Entries(*levels, "levels", "no level in its place"))
            list.push_back(readLevel(*entry.value, read, static_cast<int>(entry.index), d, base));
        if (!list.empty()) d.levels = list;
        else read.Fault("levels", "has no level", "the built-in level");
    }
    return d;
}

}  // namespace content

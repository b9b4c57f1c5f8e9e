/*
 * Reads the skin catalogue and the boat's numbers from JSON into plain specs, checking them on the
 * way. A spec starts with built-in values, so a faulty field costs only that field, while a skin
 * with an unusable or repeated name is dropped whole. Both loaders return something to work with
 * even without a document: the boat loader its built-in spec, the skin loader a list holding the
 * default skin.
 */
#include "content/boats/BoatData.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>

#include "content/DataFiles.h"
#include "content/boats/SkinModels.h"
#include "engine/log/Log.h"
#include "game/progression/Var.h"

namespace content {
namespace {

bool usableName(const std::string& n) {
    if (n.empty() || n.size() > 64) return false;
    // The character is taken as unsigned because std::isalnum is undefined for negative values,
    // which a plain char can hold when the text is not ASCII.
    return std::all_of(n.begin(), n.end(), [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '-'; });
}

SkinSpec readSkin(const nlohmann::json& j, const DataReader& read, const std::string& path) {
    SkinSpec s;
    read.Text(j, path, "name", s.name);
    // Set before the title is read, so a skin without a title goes by its name.
    s.title = s.name;
    read.Text(j, path, "title", s.title);
    read.Integer(j, path, "price", 0, 100000000, s.price);
    read.Flag(j, path, "unlockFromVideo", s.unlockFromVideo);
    // Read into a copy first, so an unknown kind never reaches `s.model` and the built-in model
    // stays.
    std::string model = s.model;
    if (read.Text(j, path, "model", model)) {
        if (IsSkinModelKind(model)) s.model = model;
        else read.Fault(path + "model", "names unknown model '" + model + "'", Describe(s.model));
    }
    read.Colour(j, path, "body", s.body);
    read.Colour(j, path, "trim", s.trim);
    read.Colour(j, path, "detail", s.detail);
    read.Number(j, path, "yOffset", -1.0f, 1.0f, s.yOffset);
    read.Number(j, path, "bobFactor", 0.0f, 3.0f, s.bobFactor);
    // Bow and stern are judged as a pair and taken or refused together. With front z at 0.9 and
    // back z at 0.5 the gap is only 0.4, so both fall back to the built-in points. If the file
    // gives just one of them, it is measured against the built-in other.
    eng::Vector3 front = s.front, back = s.back;
    read.Vector(j, path, "front", 2.0f, front);
    read.Vector(j, path, "back", 2.0f, back);
    if (front.z > back.z + 0.5f) {
        s.front = front;
        s.back = back;
    } else {
        read.Fault(path + "front", "and 'back' need the bow at least 0.5 ahead of the stern",
                   Describe(s.front) + " and " + Describe(s.back));
    }
    read.Number(j, path, "frontScale", 0.1f, 4.0f, s.frontScale);
    read.Number(j, path, "backScale", 0.1f, 4.0f, s.backScale);
    read.Number(j, path, "uiScale", 0.1f, 4.0f, s.uiScale);
    read.Vector(j, path, "uiOffset", 10.0f, s.uiOffset);
    return s;
}

}  // namespace

// The one skin the catalogue has to contain: LoadSkinSpecs looks for this name and falls back on
// this spec when it is not there.
SkinSpec DefaultSkinSpec() {
    SkinSpec s;
    s.name = Var::defaultAndroidShip.empty() ? "SnowMobile2" : Var::defaultAndroidShip;
    s.title = "Snow Mobile";
    s.price = 0;
    s.model = "snowmobile";
    s.body = eng::Color(0.93f, 0.22f, 0.2f);
    s.trim = eng::Color(0.25f, 0.25f, 0.3f);
    s.detail = eng::Color(0.98f, 0.8f, 0.2f);
    return s;
}

std::vector<SkinSpec> LoadSkinSpecs(const std::string& fileName) {
    std::vector<SkinSpec> out;
    const DataReader read(fileName);
    auto doc = LoadDataFile(fileName);
    const nlohmann::json* list = doc ? read.List(*doc, "", "skins", true) : nullptr;
    std::set<std::string> names;
    // With no list the loop is skipped, `names` stays empty, and the default skin is added further
    // down.
    if (list)
        for (size_t i = 0; i < list->size(); ++i) {
            const std::string entry = "skins[" + std::to_string(i) + "]";
            const nlohmann::json& j = (*list)[i];
            if (!j.is_object()) {
                eng::Log::Error("Data file " + fileName + ": '" + entry + "' is not an object; it is left out");
                continue;
            }
            SkinSpec s = readSkin(j, read, entry + ".");
            if (!usableName(s.name)) {
                eng::Log::Error("Data file " + fileName + ": field '" + entry +
                                ".name' must be letters, digits, '_' or '-'; the skin is left out");
                continue;
            }
            // The insert fails if the name is already taken, so the first skin of that name wins.
            // Entries refused above never reach this point and so do not block their name for a
            // later one.
            if (!names.insert(s.name).second) {
                eng::Log::Error("Data file " + fileName + ": field '" + entry + ".name' repeats '" + s.name +
                                "'; the skin is left out");
                continue;
            }
            out.push_back(std::move(s));
        }
    SkinSpec def = DefaultSkinSpec();
    if (!names.count(def.name)) {
        eng::Log::Error("Data file " + fileName + ": the default boat '" + def.name +
                        "' is missing; using the built-in one");
        // Goes in at the front, which moves the loaded skins back by one place in the shop order.
        out.insert(out.begin(), def);
    }
    return out;
}

BoatSpec LoadBoatSpec(const std::string& fileName) {
    BoatSpec b;
    auto doc = LoadDataFile(fileName);
    if (!doc) return b;
    const DataReader read(fileName);
    // The ranges keep a race that ends and can be raced: a heavier hull never reaches the
    // finish, a lighter one crashes or flies it in seconds, a fatter one sticks on the course,
    // and with much less or more angular drag every boat turns over within seconds.
    if (const nlohmann::json* hull = read.Object(*doc, "", "hull", true)) {
        const std::string p = "hull.";
        read.Number(*hull, p, "mass", 0.02f, 0.06f, b.mass);
        read.Number(*hull, p, "capsuleRadius", 0.2f, 0.8f, b.capsuleRadius);
        read.Number(*hull, p, "capsuleHeight", 1.0f, 5.0f, b.capsuleHeight);
        // A capsule shorter than its own diameter has no room for its two round ends. Each number
        // can be within its range and the pair still not fit: radius 0.8 with height 1.0 is raised
        // to 1.6. The test must therefore follow both reads.
        if (b.capsuleHeight < 2.0f * b.capsuleRadius) {
            b.capsuleHeight = 2.0f * b.capsuleRadius;
            read.Fault(p + "capsuleHeight", "must be at least twice 'hull.capsuleRadius'", Describe(b.capsuleHeight));
        }
        read.Number(*hull, p, "angularDrag", 3.0f, 15.0f, b.angularDrag);
        read.Number(*hull, p, "infoPointHeight", 0.5f, 5.0f, b.infoPointHeight);
        read.Number(*hull, p, "particleAmount", 0.0f, 4.0f, b.particleAmount);
        read.Flag(*hull, p, "continuousCollision", b.continuousCollision);
    }
    // Read into a copy, so a position that fails the test below leaves the built-in start
    // untouched.
    eng::Vector3 start = b.startPosition;
    if (read.Vector(*doc, "", "startPosition", 20.0f, start)) {
        // on the water between the walls, ahead of the course's start
        if (std::fabs(start.x) <= 6.0f && start.y >= 0.5f && start.z >= 0.0f) b.startPosition = start;
        else
            read.Fault("startPosition", "must be within 6 of the middle, 0.5 or more up and not behind the start",
                       Describe(b.startPosition));
    }
    // A chunk's mass has to stay above zero, while kick and spin may be 0. buildDebris gives the
    // same three values to each chunk of a wreck, whatever its size.
    if (const nlohmann::json* debris = read.Object(*doc, "", "debris", true)) {
        const std::string p = "debris.";
        read.Number(*debris, p, "mass", 0.001f, 1.0f, b.debrisMass);
        read.Number(*debris, p, "kick", 0.0f, 20.0f, b.debrisKick);
        read.Number(*debris, p, "spin", 0.0f, 50.0f, b.debrisSpin);
    }
    return b;
}

}  // namespace content

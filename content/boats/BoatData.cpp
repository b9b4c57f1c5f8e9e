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

void fault(const std::string& file, const std::string& what) {
    eng::Log::Error("Data file " + file + ": " + what + "; using the built-in value");
}

// Optional fields: absent is fine, present and wrong is a logged fault.
template <class T>
bool optional(const nlohmann::json& obj, const std::string& file, const std::string& path, const std::string& field,
              T& out) {
    if (!obj.contains(field)) return false;
    try {
        out = obj.at(field).get<T>();
        return true;
    } catch (const nlohmann::json::exception&) {
        fault(file, "field '" + path + field + "' has the wrong type");
        return false;
    }
}

void number(const nlohmann::json& obj, const std::string& file, const std::string& path, const std::string& field,
            float lo, float hi, float& out) {
    float v = out;
    if (!optional(obj, file, path, field, v)) return;
    if (!std::isfinite(v) || v < lo || v > hi) {
        fault(file, "field '" + path + field + "' must be from " + std::to_string(lo) + " to " + std::to_string(hi));
        return;
    }
    out = v;
}

void color(const nlohmann::json& obj, const std::string& file, const std::string& path, const std::string& field,
           eng::Color& out) {
    std::string text;
    if (!optional(obj, file, path, field, text)) return;
    eng::Color c;
    if (!eng::Color::TryParseHex(text, c)) {
        fault(file, "field '" + path + field + "' is not a colour (\"#RRGGBB\")");
        return;
    }
    out = c;
}

void vector3(const nlohmann::json& obj, const std::string& file, const std::string& path, const std::string& field,
             float limit, eng::Vector3& out) {
    std::vector<float> v;
    if (!optional(obj, file, path, field, v)) return;
    if (v.size() != 3 || !std::all_of(v.begin(), v.end(), [&](float f) { return std::isfinite(f) && std::fabs(f) <= limit; })) {
        fault(file, "field '" + path + field + "' must be three numbers within +-" + std::to_string(limit));
        return;
    }
    out = {v[0], v[1], v[2]};
}

bool usableName(const std::string& n) {
    if (n.empty() || n.size() > 64) return false;
    return std::all_of(n.begin(), n.end(), [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '-'; });
}

SkinSpec readSkin(const nlohmann::json& j, const std::string& file, const std::string& path) {
    SkinSpec s;
    optional(j, file, path, "name", s.name);
    s.title = s.name;
    optional(j, file, path, "title", s.title);
    int price = s.price;
    if (optional(j, file, path, "price", price)) {
        if (price >= 0 && price <= 100000000) s.price = price;
        else fault(file, "field '" + path + "price' must be 0 or more");
    }
    optional(j, file, path, "unlockFromVideo", s.unlockFromVideo);
    std::string model = s.model;
    if (optional(j, file, path, "model", model)) {
        if (IsSkinModelKind(model)) s.model = model;
        else fault(file, "field '" + path + "model' names unknown model '" + model + "'");
    }
    color(j, file, path, "body", s.body);
    color(j, file, path, "trim", s.trim);
    color(j, file, path, "detail", s.detail);
    number(j, file, path, "yOffset", -1.0f, 1.0f, s.yOffset);
    number(j, file, path, "bobFactor", 0.0f, 3.0f, s.bobFactor);
    eng::Vector3 front = s.front, back = s.back;
    vector3(j, file, path, "front", 2.0f, front);
    vector3(j, file, path, "back", 2.0f, back);
    if (front.z > back.z + 0.5f) {
        s.front = front;
        s.back = back;
    } else {
        fault(file, "fields '" + path + "front' and 'back' need the bow at least 0.5 ahead of the stern");
    }
    number(j, file, path, "frontScale", 0.1f, 4.0f, s.frontScale);
    number(j, file, path, "backScale", 0.1f, 4.0f, s.backScale);
    number(j, file, path, "uiScale", 0.1f, 4.0f, s.uiScale);
    vector3(j, file, path, "uiOffset", 10.0f, s.uiOffset);
    return s;
}

}  // namespace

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
    auto doc = LoadDataFile(fileName);
    nlohmann::json list;
    if (doc && ReadField(*doc, fileName, "skins", list) && !list.is_array()) {
        fault(fileName, "field 'skins' must be a list");
        list = nlohmann::json::array();
    }
    std::set<std::string> names;
    if (list.is_array())
        for (size_t i = 0; i < list.size(); ++i) {
            std::string path = "skins[" + std::to_string(i) + "].";
            if (!list[i].is_object()) {
                eng::Log::Error("Data file " + fileName + ": '" + path.substr(0, path.size() - 1) + "' is not an object; it is left out");
                continue;
            }
            SkinSpec s = readSkin(list[i], fileName, path);
            if (!usableName(s.name)) {
                eng::Log::Error("Data file " + fileName + ": field '" + path + "name' must be letters, digits, '_' or '-'; the skin is left out");
                continue;
            }
            if (!names.insert(s.name).second) {
                eng::Log::Error("Data file " + fileName + ": field '" + path + "name' repeats '" + s.name + "'; the skin is left out");
                continue;
            }
            out.push_back(std::move(s));
        }
    SkinSpec def = DefaultSkinSpec();
    if (!names.count(def.name)) {
        eng::Log::Error("Data file " + fileName + ": the default boat '" + def.name + "' is missing; using the built-in one");
        out.insert(out.begin(), def);
    }
    return out;
}

BoatSpec LoadBoatSpec(const std::string& fileName) {
    BoatSpec b;
    auto doc = LoadDataFile(fileName);
    if (!doc) return b;
    nlohmann::json hull, debris;
    if (ReadField(*doc, fileName, "hull", hull) && hull.is_object()) {
        const std::string p = "hull.";
        number(hull, fileName, p, "mass", 0.001f, 100.0f, b.mass);
        number(hull, fileName, p, "capsuleRadius", 0.1f, 2.0f, b.capsuleRadius);
        number(hull, fileName, p, "capsuleHeight", 0.5f, 8.0f, b.capsuleHeight);
        if (b.capsuleHeight < 2.0f * b.capsuleRadius) {
            fault(fileName, "field 'hull.capsuleHeight' must be at least twice 'hull.capsuleRadius'");
            b.capsuleHeight = 2.0f * b.capsuleRadius;
        }
        number(hull, fileName, p, "angularDrag", 0.0f, 50.0f, b.angularDrag);
        number(hull, fileName, p, "infoPointHeight", 0.0f, 10.0f, b.infoPointHeight);
        number(hull, fileName, p, "particleAmount", 0.0f, 10.0f, b.particleAmount);
        optional(hull, fileName, p, "continuousCollision", b.continuousCollision);
    }
    vector3(*doc, fileName, "", "startPosition", 1000.0f, b.startPosition);
    if (ReadField(*doc, fileName, "debris", debris) && debris.is_object()) {
        const std::string p = "debris.";
        number(debris, fileName, p, "mass", 0.001f, 100.0f, b.debrisMass);
        number(debris, fileName, p, "kick", 0.0f, 50.0f, b.debrisKick);
        number(debris, fileName, p, "spin", 0.0f, 50.0f, b.debrisSpin);
    }
    return b;
}

}  // namespace content

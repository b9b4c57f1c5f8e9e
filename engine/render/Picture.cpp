/*
 * Reads single colours out of an in-memory RGB picture and saves such a picture as a PNG file. The
 * PNG is encoded completely in memory before the disk is touched, so a failed encode leaves an
 * existing file at the path as it was.
 */
#include "engine/render/Picture.h"

#include <stb_image_write.h>

#include <algorithm>

#include "engine/core/FileUtil.h"
#include "engine/log/Log.h"

namespace eng {

Color Picture::Pixel(int x, int y) const {
    // A buffer shorter than the stated size gives a default colour instead of a read past its end.
    if (empty() || rgb.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 3) return Color();
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3];
    return Color::FromBytes(p[0], p[1], p[2]);
}

bool WritePng(const std::string& path, const Picture& image, std::string* error) {
    auto fail = [&](const std::string& why) {
        Log::Error("Screenshot '" + path + "' not written: " + why);
        if (error) *error = why;
        return false;
    };
    if (image.empty() || image.rgb.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3)
        return fail("no picture");
    if (path.empty()) return fail("no file name");
    std::vector<unsigned char> png;
    // stb may hand over the encoded file in several pieces, so this appends.
    auto sink = [](void* ctx, void* data, int size) {
        auto* out = static_cast<std::vector<unsigned char>*>(ctx);
        out->insert(out->end(), static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
    };
    if (!stbi_write_png_to_func(sink, &png, image.width, image.height, 3, image.rgb.data(), image.width * 3))
        return fail("cannot encode the picture");
    std::string why;
    if (!WriteFileAtomically(path, png.data(), png.size(), &why))
        return fail(why.empty() ? "cannot write the file" : why);
    return true;
}

}  // namespace eng

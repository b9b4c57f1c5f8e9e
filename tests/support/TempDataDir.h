#pragma once
#include <string>

namespace testsupport {

// A fresh, empty data folder for one test; the engine's persistent data path and the
// preferences point at it while the object lives. Removed again at the end.
class TempDataDir {
public:
    TempDataDir();
    ~TempDataDir();
    TempDataDir(const TempDataDir&) = delete;
    TempDataDir& operator=(const TempDataDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
    std::string previous_;
};

}  // namespace testsupport

/*
 * Swaps the engine's data path for a new temporary folder, then restores the old path, so nested
 * instances must end in reverse order.
 */
#include "support/TempDataDir.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "engine/core/Application.h"
#include "engine/core/Prefs.h"

namespace testsupport {

TempDataDir::TempDataDir() {
    namespace fs = std::filesystem;
    std::string tmpl = (fs::temp_directory_path() / "fliptide-test-XXXXXX").string();
    // mkdtemp overwrites the X's in tmpl with the name it created.
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
    previous_ = eng::Application::persistentDataPath();
    eng::Application::SetPersistentDataPath(path_);
    eng::PlayerPrefs::Reload();
}

TempDataDir::~TempDataDir() {
    eng::Application::SetPersistentDataPath(previous_);
    eng::PlayerPrefs::Reload();
    // With an error_code, a failed removal doesn't throw from the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace testsupport

/*
 * Checks that a shared library's functions are resolved all together or not at all, with a
 * readable reason on failure, and that a resolved one can be called. The cases load the system's
 * own libc.so.6, so they need a Linux system with glibc but no library built for the test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/LazyLibrary.h"

namespace {

TEST(LazyLibrary, AllFunctionsOrNoneAndTheReasonInWords) {
    struct Case {
        const char* file;
        std::vector<const char*> names;
        bool loaded;
        const char* failure;  // part of the reason
    } cases[] = {
        {"libc.so.6", {"strlen", "strcmp"}, true, ""},
        {"libno-such-library-here.so.0", {"strlen"}, false, "Thing could not be loaded (libno-such-library-here.so.0"},
        {"libc.so.6",
         {"strlen", "no_such_function_here"},
         false,
         "Thing could not be loaded (libc.so.6 has no no_such_function_here)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.names.back());
        eng::LazyLibrary library("Thing", c.file, c.names.data(), c.names.size());
        EXPECT_EQ(library.loaded(), c.loaded);
        if (c.loaded) {
            EXPECT_TRUE(library.failure().empty());
        } else {
            EXPECT_NE(library.failure().find(c.failure), std::string::npos) << library.failure();
        }
        // In the last case strlen does exist, yet its symbol must be null too, because one missing
        // name voids the whole set.
        for (size_t i = 0; i < c.names.size(); ++i) EXPECT_EQ(library.symbol(i) != nullptr, c.loaded) << i;
    }
}

TEST(LazyLibrary, AFoundFunctionIsTheLibrarysOwn) {
    const char* names[] = {"strlen"};
    eng::LazyLibrary library("C library", "libc.so.6", names, 1);
    ASSERT_TRUE(library.loaded());
    auto length = reinterpret_cast<size_t (*)(const char*)>(library.symbol(0));
    EXPECT_EQ(length("flip tide"), 9u);
}

}  // namespace

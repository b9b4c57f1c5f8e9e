#pragma once
#include <ostream>
#include <string>

namespace testsupport {

// Names each case of a parameterised suite after its `name` field, so test lists and ctest show
//   Places/Finish.PassingTheLineEndsTheRaceByThePlace/Second
// rather than a number. Names may hold letters, digits and underscores only.
struct CaseName {
    template <class Info>
    std::string operator()(const Info& info) const {
        return std::string(info.param.name);
    }
};

}  // namespace testsupport

// Prints a case as its name in failure messages ("where GetParam() = Second") instead of its
// bytes. Use next to the case's struct, in the same namespace.
#define TESTSUPPORT_PRINT_CASE_NAME(Case) \
    [[maybe_unused]] inline void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

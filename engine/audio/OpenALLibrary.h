#pragma once
#include <string>

namespace eng {

// True when OpenAL is there to call, mapping it on the first ask; otherwise false with the
// reason in `failure`. Where the build links OpenAL directly it is always there.
bool OpenALLoaded(std::string* failure);

}  // namespace eng

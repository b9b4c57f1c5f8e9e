#pragma once
#include <string>

namespace content {

// A fingerprint of everything designer-made that decides how a race goes: the data files' bytes,
// each sound's name and length (how long a pooled sound is kept, how many clips a random pick
// chooses from) and the boat model kinds. Two builds with the same fingerprint race the same
// recorded input the same way; 16 hex digits.
std::string ContentVersion();

}  // namespace content

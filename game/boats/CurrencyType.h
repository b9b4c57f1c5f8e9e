#pragma once
#include <cstdint>

// The currencies a pick-up or a streak can carry; coins are the only one.
enum class CurrencyType : int32_t { Primary = 0 };

#pragma once

// Developer switches; nothing persists them.
class Cheats {
public:
    static inline bool alwaysPerfect = false;
    static inline bool godmode = false;
    static inline bool noAds = false;
};

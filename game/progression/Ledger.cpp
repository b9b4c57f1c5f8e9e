/*
 * Changes the coin balance and the list of owned boats, and saves after each change. Spend goes
 * through CanAfford first, so a refused price touches neither the balance nor the file.
 */
#include "game/progression/Ledger.h"

#include <algorithm>
#include <cmath>

#include "engine/log/Log.h"
#include "game/progression/Var.h"

void Ledger::Credit(double coins) {
    // A single NaN or infinity added here would spoil the balance for good, as no later sum could
    // bring it back.
    if (!std::isfinite(coins) || coins == 0) return;
    Var::totalScore += coins;
    Var::SaveData();
}

// A negative price is refused because subtracting it would add coins.
bool Ledger::CanAfford(double price) { return std::isfinite(price) && price >= 0 && Var::totalScore >= price; }

bool Ledger::Spend(double price) { return Spend(price, nullptr); }

bool Ledger::Spend(double price, const std::function<void()>& purchase) {
    if (!CanAfford(price)) return false;
    Var::totalScore -= price;
    if (purchase) purchase();
    Var::SaveData();
    return true;
}

bool Ledger::Owns(const std::string& boatName) {
    return Var::boughtShips &&
           std::find(Var::boughtShips->begin(), Var::boughtShips->end(), boatName) != Var::boughtShips->end();
}

bool Ledger::AddBoat(const std::string& boatName) {
    bool added = false;
    if (!boatName.empty() && !Owns(boatName)) {
        // The list may not exist yet; Owns reads that as owning nothing.
        if (!Var::boughtShips) Var::boughtShips.emplace();
        Var::boughtShips->push_back(boatName);
        added = true;
    }
    Var::SaveShopData();
    return added;
}

#pragma once
#include <functional>
#include <string>

// The one place that changes the balance (Var::totalScore) and the owned boats
// (Var::boughtShips). Every change is written at once, so quitting at any moment neither loses
// coins or boats nor hands them out twice. Loading and the full resets stay with Var.
class Ledger {
public:
    Ledger() = delete;

    // Adds coins (a race's earnings, a mission reward, the double of a video); saves.
    static void Credit(double coins);
    // Takes `price` when the balance covers it (equality pays) and saves; otherwise takes
    // nothing. Returns whether it was paid.
    static bool Spend(double price);
    // Spend, with `purchase` run between taking the coins and the save, so that what was bought
    // (an upgrade level) is written together with the payment.
    static bool Spend(double price, const std::function<void()>& purchase);
    static bool CanAfford(double price);

    static bool Owns(const std::string& boatName);
    // Adds a boat to the owned ones unless it is owned already, and writes the shop file in
    // either case. Returns whether the boat is new.
    static bool AddBoat(const std::string& boatName);
};

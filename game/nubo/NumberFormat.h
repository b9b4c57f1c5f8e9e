#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace Nubo {

// Number texts with one fixed set of rules: the invariant culture ("." as decimal separator,
// no digit grouping, "Infinity"/"NaN"), so a save or a label reads the same on every device.
class NumberFormat {
public:
    // Fixed-point with `decimals` digits ("F2"); ties in the printed digits go away from zero.
    // A result that rounds to zero prints without a minus sign.
    static std::string Fixed(double value, int decimals);

    // Whole number with at least `minDigits` digits ("00" for 2).
    static std::string Padded(long long value, int minDigits);

    // The shortest text that reads back as the same double ("R"): "10", "0.1", "1E+15", "1E-05".
    static std::string RoundTrip(double value);
    // The same for a float, as a float's default text ("50", "50.5").
    static std::string RoundTrip(float value);

    // Parses a decimal number: blanks around it, a leading sign, "," digit grouping, an
    // exponent, and "Infinity"/"-Infinity"/"NaN" are accepted. Nothing else is.
    static std::optional<double> ParseDouble(std::string_view text);

    // Parses a whole number: blanks around it and one leading sign; nullopt for anything else,
    // including values outside the 32-bit range.
    static std::optional<int> ParseInt(std::string_view text);
    static std::optional<long long> ParseInt64(std::string_view text);
};

}  // namespace Nubo

/*
 * Turns benchmark figures into text and prints them as aligned summary lines.
 */
#include "Figures.h"

#include <cmath>
#include <cstdio>

namespace kv4100 {

void PrintFigure(const std::string& what, const std::string& figure, const std::string& goal,
                 bool met) {
    std::printf("  %-52s %16s   goal %-26s %s\n", what.c_str(), figure.c_str(), goal.c_str(),
                met ? "ok" : "MISSED");
    std::fflush(stdout);
}

std::string Grouped(double value) {
    const std::string digits = std::to_string(std::llround(value));
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three: 1234567 gets one before
        // index 1 (six left) and index 4 (three left).
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            grouped += ',';
        }
        grouped += digits[i];
    }
    return grouped;
}

std::string Fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

}  // namespace kv4100

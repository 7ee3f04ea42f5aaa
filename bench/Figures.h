#pragma once

#include <string>

namespace kv4100 {

// One line of the benchmark summary: what was measured, the figure, its goal and whether the
// figure meets it. Every program prints these in the same columns, so one run reads as a table.
void PrintFigure(const std::string& what, const std::string& figure, const std::string& goal,
                 bool met);

// "2,345,678" style grouping, so frame rates read at a glance.
std::string Grouped(double value);
std::string Fixed(double value, int decimals);

}  // namespace kv4100

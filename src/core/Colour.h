#pragma once

namespace kv4100 {

// Fill colours of the indicator shapes. The window maps them to screen colours; the model
// layers only say which one a lamp or box shows.
enum class Colour { White, Lime, Red, Yellow, Gray };

}  // namespace kv4100

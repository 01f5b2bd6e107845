#pragma once
// Buttons that share one handler tell it apart by an integer code written as
// their tag in decimal text ("0", "12", "-1").
#include <optional>

namespace eng {
class Object;
}

/// The decimal code in `button`'s tag, or nullopt (with a warning naming the object) when the tag is
/// not a whole decimal integer that fits 32 bits.
std::optional<int> readButtonCode(const eng::Object& button);

// json.h - the little JSON the automation interface writes: quoted strings
// and numbers. Dumps are built by hand with these two.
#pragma once

#include <string>

namespace bf {

// The string quoted, with quotes, backslashes and control characters escaped.
std::string JsonString(const std::string& s);
// A number: integers without a fraction, others with up to 4 significant digits.
std::string JsonNumber(double v);

}  // namespace bf

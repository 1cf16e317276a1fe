#pragma once

#include <string>

namespace brindlepot::core {

// The fewest significant digits that read back as exactly `value`, written out in full without an
// exponent ("1e300" becomes a 1 followed by 300 zeros, 5e-324 a fraction of 324 digits), with
// a leading "-" for negative values, negative zero included. No ".0" is added. `value` must be
// finite.
std::string shortest_plain_decimal(double value);

// How a float is shown in a reading-failure text: the plain decimal with ".0" appended when it
// has no fraction part; "inf", "-inf" and "NaN" for the values without digits.
std::string float_display_text(double value);

}  // namespace brindlepot::core

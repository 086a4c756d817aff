#pragma once

// The one reader of decimal number texts: correctly rounded (std::from_chars), never the
// locale's, with the options each caller's texts need. (The dialogs' number fields and
// Paste read their texts with StoD, text/stod.h, which sums place values instead.)

#include <string_view>

namespace kestrane {

struct DecimalOptions {
    bool plus = false;        // a '+' may stand before the number, as a '-' always may
    bool blanks = false;      // spaces and tabs may stand before and after it
    bool tinyIsZero = false;  // a magnitude below the smallest double reads as a zero of its sign
};

enum class DecimalStatus {
    Read,
    NotANumber,  // no digits, a word, NaN, an infinity, or anything left after the number
    TooLarge,    // beyond the largest double
    TooSmall,    // below the smallest double, when it does not read as zero
};

struct DecimalReading {
    DecimalStatus status = DecimalStatus::NotANumber;
    double value = 0;

    bool ok() const { return status == DecimalStatus::Read; }
};

// The whole text as one finite number, the double nearest it:
//   number: ['+' | '-'] (digits ['.' [digits]] | '.' digits) [('e' | 'E') ['+' | '-'] digits]
DecimalReading ReadDecimal(std::string_view text, DecimalOptions options = {});

}  // namespace kestrane

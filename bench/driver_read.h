#pragma once
// Reading one element through the driver, with the library's conversion
// rules: a number of another BSON type is converted, a wrong type sets a
// number to zero and leaves a text alone.

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "zelvane/framework/bson.h"

namespace zvbench {
namespace driver {

inline int toInt(double v) {
    if (std::isnan(v)) return INT_MIN;
    const double t = std::trunc(v);
    return t < -2147483648.0 || t > 2147483647.0 ? INT_MIN : static_cast<int>(t);
}

inline void read(const bson::BSONElement& e, bool& v) {
    v = e.type() == mongo::Bool && *e.value() != 0;
}

inline void read(const bson::BSONElement& e, int& v) {
    switch (e.type()) {
        case mongo::NumberInt: v = e._numberInt(); break;
        case mongo::NumberDouble: v = toInt(e._numberDouble()); break;
        case mongo::NumberLong:
            v = static_cast<int>(static_cast<std::uint32_t>(e._numberLong()));
            break;
        default: v = 0; break;
    }
}

inline void read(const bson::BSONElement& e, double& v) {
    switch (e.type()) {
        case mongo::NumberDouble: v = e._numberDouble(); break;
        case mongo::NumberInt: v = e._numberInt(); break;
        case mongo::NumberLong: v = static_cast<double>(e._numberLong()); break;
        default: v = 0.0; break;
    }
}

// The text up to its first NUL.
inline void read(const bson::BSONElement& e, std::string& v) {
    if (e.type() != mongo::String) return;
    const char* text = e.valuestr();
    v.assign(text, strnlen(text, static_cast<std::size_t>(e.valuestrsize() - 1)));
}

// Zero-based position of a compact key, or -1 for anything else.
inline int position(const char* key) {
    if (key[0] == '0') return key[1] == '\0' ? 0 : -1;
    int n = 0;
    for (const char* p = key; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9' || n > 1000) return -1;
        n = n * 10 + (*p - '0');
    }
    return key[0] == '\0' ? -1 : n;
}

}  // namespace driver
}  // namespace zvbench

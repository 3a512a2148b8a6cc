#pragma once
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

// Conversions between the numeric representations of a JSON value. Where a
// plain C++ conversion would be undefined (a value outside the target's
// range, NaN to an integer) the result saturates at the target's limit, and
// NaN gives 0.
namespace json::detail {

inline int64_t SaturateToInt64(double d)
{
    if (std::isnan(d))
        return 0;
    if (d >= 9223372036854775808.0)
        return std::numeric_limits<int64_t>::max();
    if (d < -9223372036854775808.0)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(d);
}

inline int32_t SaturateToInt32(double d)
{
    if (std::isnan(d))
        return 0;
    if (d >= 2147483648.0)
        return std::numeric_limits<int32_t>::max();
    if (d <= -2147483649.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(d);
}

inline int32_t ClampToInt32(long long n)
{
    if (n > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (n < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(n);
}

// Infinities and NaN carry over; finite values beyond float's range stop at
// its largest finite value.
inline float SaturateToFloat(double d)
{
    if (std::isfinite(d) && std::fabs(d) > FLT_MAX)
        return d > 0 ? FLT_MAX : -FLT_MAX;
    return static_cast<float>(d);
}

inline int32_t Low32(int64_t n) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(n))); }

} // namespace json::detail

#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "corekit/trace.h"

namespace zeq {

enum ZeqTraceLevel : int {
    ZEQ_TRACE_ERROR = 0,
    ZEQ_TRACE_WARNING = 1,
    ZEQ_TRACE_INFO = 2,
    ZEQ_TRACE_DETAIL = 3,
    ZEQ_TRACE_PACKET = 4,
};

// True when a line of this level would be written: the external mask is at
// least the level (a negative mask silences everything). Inlined into every
// trace site, so that a line below the mask costs one load and a compare.
[[nodiscard]] inline bool ZeqTraceEnabled(int level)
{
    const int mask = corekit::external_trace_mask_relaxed();
    return mask >= 0 && mask >= level;
}

// ", name=value"
template <class T>
struct ZeqTraceValue {
    const char* name;
    const T& value;
};
template <class T>
ZeqTraceValue<T> kv(const char* name, const T& value)
{
    return ZeqTraceValue<T>{name, value};
}

// " [this=0x<address>]"
struct ZeqTraceThis {
    const void* self;
};
inline ZeqTraceThis self(const void* p) { return ZeqTraceThis{p}; }

// ",[CheckPoint]" that ends milestone lines.
struct ZeqTraceCheckPoint {};
constexpr ZeqTraceCheckPoint checkpoint{};

// Makes a line that is only built as text (no job prefix) and never written.
struct ZeqTraceTextOnly {};

// One trace line, built in a fixed 1024-byte buffer (longer text is cut).
// The constructor writes the job prefix; Emit hands the line to the
// utility framework's trace output under the module name.
class CZeqTraceLine {
public:
    static constexpr size_t kCapacity = 1024;

    explicit CZeqTraceLine(int level, const char* module = "ZEQ");
    explicit CZeqTraceLine(ZeqTraceTextOnly);
    CZeqTraceLine(const CZeqTraceLine&) = delete;
    CZeqTraceLine& operator=(const CZeqTraceLine&) = delete;

    CZeqTraceLine& operator<<(const char* text);
    CZeqTraceLine& operator<<(char* text) { return *this << static_cast<const char*>(text); }
    CZeqTraceLine& operator<<(std::string_view text);
    CZeqTraceLine& operator<<(const std::string& text) { return *this << std::string_view(text); }
    CZeqTraceLine& operator<<(char c);
    CZeqTraceLine& operator<<(bool b);
    CZeqTraceLine& operator<<(int v) { return AppendSigned(v); }
    CZeqTraceLine& operator<<(long v) { return AppendSigned(v); }
    CZeqTraceLine& operator<<(long long v) { return AppendSigned(v); }
    CZeqTraceLine& operator<<(unsigned int v) { return AppendUnsigned(v); }
    CZeqTraceLine& operator<<(unsigned long v) { return AppendUnsigned(v); }
    CZeqTraceLine& operator<<(unsigned long long v) { return AppendUnsigned(v); }
    CZeqTraceLine& operator<<(short v) { return AppendSigned(v); }
    CZeqTraceLine& operator<<(unsigned short v) { return AppendUnsigned(v); }
    CZeqTraceLine& operator<<(unsigned char v) { return AppendUnsigned(v); }
    CZeqTraceLine& operator<<(signed char v) { return AppendSigned(v); }
    CZeqTraceLine& operator<<(double v);
    CZeqTraceLine& operator<<(float v) { return *this << static_cast<double>(v); }
    CZeqTraceLine& operator<<(const void* p);
    CZeqTraceLine& operator<<(std::nullptr_t) { return *this << static_cast<const void*>(nullptr); }
    CZeqTraceLine& operator<<(ZeqTraceThis t);
    CZeqTraceLine& operator<<(ZeqTraceCheckPoint);
    template <class T>
    CZeqTraceLine& operator<<(const ZeqTraceValue<T>& v)
    {
        *this << ", " << v.name << "=";
        return *this << v.value;
    }
    // Enumerations are written as their number.
    template <class E, class = std::enable_if_t<std::is_enum<E>::value>>
    CZeqTraceLine& operator<<(E e)
    {
        return AppendSigned(static_cast<long long>(e));
    }

    // Appends formatted text (printf rules).
    CZeqTraceLine& Format(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

    const char* Text() const { return m_szBuffer; }
    size_t Length() const { return m_nLength; }
    void Emit();

private:
    CZeqTraceLine& AppendSigned(long long v);
    CZeqTraceLine& AppendUnsigned(unsigned long long v);
    void Append(const char* data, size_t len);

    int m_iLevel;
    const char* m_pszModule;
    size_t m_nLength = 0;
    char m_szBuffer[kCapacity];
};

} // namespace zeq

// Writes one line when the mask wants its level; below the mask nothing of
// the stream expression is evaluated.
#define ZEQ_TRACE_MODULE(level, module, stream)                                                                        \
    do {                                                                                                               \
        if (::zeq::ZeqTraceEnabled(level)) {                                                                           \
            ::zeq::CZeqTraceLine zeqTraceLine_((level), (module));                                                     \
            zeqTraceLine_ << stream;                                                                                   \
            zeqTraceLine_.Emit();                                                                                      \
        }                                                                                                              \
    } while (0)

// The text of a stream expression, built with the line formatter's rules.
#define ZEQ_TRACE_TEXT(stream)                                                                                         \
    ([&]() {                                                                                                           \
        ::zeq::CZeqTraceLine zeqTraceText_{::zeq::ZeqTraceTextOnly{}};                                                 \
        zeqTraceText_ << stream;                                                                                       \
        return std::string(zeqTraceText_.Text(), zeqTraceText_.Length());                                              \
    }())

#define ZEQ_TRACE(level, stream) ZEQ_TRACE_MODULE(level, "ZEQ", stream)
#define ZEQ_TRACE_ERROR_LINE(stream) ZEQ_TRACE(::zeq::ZEQ_TRACE_ERROR, stream)
#define ZEQ_TRACE_WARNING_LINE(stream) ZEQ_TRACE(::zeq::ZEQ_TRACE_WARNING, stream)
#define ZEQ_TRACE_INFO_LINE(stream) ZEQ_TRACE(::zeq::ZEQ_TRACE_INFO, stream)
#define ZEQ_TRACE_DETAIL_LINE(stream) ZEQ_TRACE(::zeq::ZEQ_TRACE_DETAIL, stream)

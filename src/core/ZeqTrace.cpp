/*
 * Builds the text of a trace line piece by piece and passes it on in Emit. Strings and characters
 * go through Append, numbers and addresses through Format. Both write at m_nLength and cut what
 * does not fit, so once the buffer is full, further pieces change nothing.
 */
#include "ZeqTrace.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "corekit/trace.h"

namespace zeq {

CZeqTraceLine::CZeqTraceLine(int level, const char* module) : m_iLevel(level), m_pszModule(module ? module : "ZEQ")
{
    // Terminated first, so that the text is valid even when the job has neither id nor name.
    m_szBuffer[0] = '\0';
    const corekit::JobInfo job = corekit::current_job();
    if (job.id && *job.id)
        *this << "[JobId=" << job.id << "] ";
    if (job.name && *job.name)
        *this << "[Job=" << job.name << "] ";
}

CZeqTraceLine::CZeqTraceLine(ZeqTraceTextOnly) : m_iLevel(ZEQ_TRACE_ERROR), m_pszModule("ZEQ") { m_szBuffer[0] = '\0'; }

void CZeqTraceLine::Append(const char* data, size_t len)
{
    // One byte is kept for the terminator: at length 1020 the room is 3, so a 10-byte text is cut
    // and the length stops at 1023.
    const size_t room = kCapacity - 1 - m_nLength;
    if (len > room)
        len = room;
    // An empty view may carry no pointer at all.
    if (len == 0)
        return;
    std::memcpy(m_szBuffer + m_nLength, data, len);
    m_nLength += len;
    m_szBuffer[m_nLength] = '\0';
}

CZeqTraceLine& CZeqTraceLine::operator<<(const char* text)
{
    if (text)
        Append(text, std::strlen(text));
    else
        Append("(null)", 6);
    return *this;
}

CZeqTraceLine& CZeqTraceLine::operator<<(std::string_view text)
{
    Append(text.data(), text.size());
    return *this;
}

CZeqTraceLine& CZeqTraceLine::operator<<(char c)
{
    Append(&c, 1);
    return *this;
}

CZeqTraceLine& CZeqTraceLine::operator<<(bool b) { return AppendSigned(b ? 1 : 0); }

CZeqTraceLine& CZeqTraceLine::operator<<(double v) { return Format("%g", v); }

CZeqTraceLine& CZeqTraceLine::operator<<(const void* p)
{
    return Format("0x%" PRIxPTR, reinterpret_cast<uintptr_t>(p));
}

CZeqTraceLine& CZeqTraceLine::operator<<(ZeqTraceThis t)
{
    return Format(" [this=0x%" PRIxPTR "]", reinterpret_cast<uintptr_t>(t.self));
}

CZeqTraceLine& CZeqTraceLine::operator<<(ZeqTraceCheckPoint) { return *this << ",[CheckPoint]"; }

CZeqTraceLine& CZeqTraceLine::AppendSigned(long long v) { return Format("%lld", v); }

CZeqTraceLine& CZeqTraceLine::AppendUnsigned(unsigned long long v) { return Format("%llu", v); }

CZeqTraceLine& CZeqTraceLine::Format(const char* fmt, ...)
{
    // Unlike in Append, this room includes the terminator, as vsnprintf expects.
    const size_t room = kCapacity - m_nLength;
    if (room <= 1)
        return *this;
    va_list args;
    va_start(args, fmt);
    const int written = std::vsnprintf(m_szBuffer + m_nLength, room, fmt, args);
    va_end(args);
    // vsnprintf returns the length the whole text needs, not what it stored: with room 24 and a
    // result of 30, only 23 is added.
    if (written > 0)
        m_nLength += (static_cast<size_t>(written) < room) ? static_cast<size_t>(written) : room - 1;
    return *this;
}

// The buffer is left as it is, so a second call would write the same text again.
void CZeqTraceLine::Emit() { corekit::rido_trace_write(static_cast<unsigned long>(m_iLevel), m_pszModule, m_szBuffer); }

} // namespace zeq

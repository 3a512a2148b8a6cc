#pragma once
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "ZeqDefaultSlots.h"
#include "ZeqSafeMem.h"
#include "ZeqTrace.h"
#include "ZeqUnknown.h"
#include "zeq/IZeqMediaCodec.h"
#include "zeq/IZeqMediaCodecEnumerator.h"

namespace zeq {

// The codec objects that only describe a codec of a table row (the video
// and gamestate codecs): the row's values, read-only after construction.
// The concrete class writes its own construction and release lines. A new
// object holds no reference: its creator takes the first. `NameLength` is
// the record's member that counts the name's bytes.
template <class Record, auto NameLength>
class CZeqCodecDescription : public IZeqMediaCodec, public CZeqUnknown {
public:
    ZEQ_IMPLEMENT_REFCOUNT()
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override
    {
        ZEQ_QI_OWN(IID_IZeqMediaCodec, IZeqMediaCodec)
        return QueryUnknown(static_cast<IZeqMediaCodec*>(this), iid, ppInterface);
    }

    ZEQRESULT GetMediaType(ZeqMediaType& type) override
    {
        type = m_eMediaType;
        return ZEQ_S_OK;
    }
    ZEQRESULT GetCodecType(ZeqCodecType& type) override
    {
        type = m_stCodec.eCodecType;
        return ZEQ_S_OK;
    }
    // Exactly the name's bytes, without a terminator; the rest of the
    // caller's buffer is left as it was, and so is `length` on a refusal.
    ZEQRESULT GetCodecName(char* name, int& length) override
    {
        const auto nameLength = static_cast<int>(m_stCodec.*NameLength);
        if (!name || length < nameLength)
            return ZEQ_E_INVALIDARG;
        if (m_stCodec.szCodecName && nameLength > 0) {
            const auto bytes = static_cast<size_t>(nameLength);
            (void)memcpy_s(name, bytes, m_stCodec.szCodecName, bytes);
        }
        length = nameLength;
        return ZEQ_S_OK;
    }
    ZEQRESULT GetPayloadType(unsigned int& payloadType) override
    {
        payloadType = m_stCodec.uPayload;
        return ZEQ_S_OK;
    }
    ZEQRESULT GetClockRate(unsigned int& clockRate) override
    {
        clockRate = m_stCodec.uClockRate;
        return ZEQ_S_OK;
    }
    ZEQRESULT SetCodecBandwidth(unsigned int) override { return NotImplementedSlot(); }
    ZEQRESULT GetCodecBandwidth(unsigned int&) override { return NotImplementedSlot(); }

protected:
    CZeqCodecDescription(ZeqMediaType mediaType, const Record& codec) : m_eMediaType(mediaType)
    {
        (void)memcpy_s(&m_stCodec, sizeof m_stCodec, &codec, sizeof codec);
    }
    ~CZeqCodecDescription() override = default;

    const ZeqMediaType m_eMediaType;
    Record m_stCodec{};
};

// A codec list made of one new Codec per row of a table; the list holds one
// reference to each. Immutable after construction, so any thread may read
// it. The concrete class fills and empties it between its own trace lines.
template <class Codec>
class CZeqCodecTableList : public IZeqMediaCodecEnumerator, public CZeqUnknown {
public:
    ZEQ_IMPLEMENT_REFCOUNT()
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override
    {
        ZEQ_QI_OWN(IID_IZeqMediaCodecEnumerator, IZeqMediaCodecEnumerator)
        return QueryUnknown(static_cast<IZeqMediaCodecEnumerator*>(this), iid, ppInterface);
    }

    ZEQRESULT GetNumber(int& count) override
    {
        count = static_cast<int>(m_listCodecs.size());
        return ZEQ_S_OK;
    }
    // Checks the pointer, then the index; the out-parameter stays as it was
    // on a refusal.
    ZEQRESULT GetCodec(int index, IZeqMediaCodec** ppCodec) override
    {
        if (!ppCodec || index < 0 || static_cast<size_t>(index) >= m_listCodecs.size())
            return ZEQ_E_INVALIDARG;
        IZeqMediaCodec* codec = m_listCodecs[static_cast<size_t>(index)];
        codec->AddRef();
        *ppCodec = codec;
        return ZEQ_S_OK;
    }

protected:
    ~CZeqCodecTableList() override = default;

    // One codec per row in table order; `outOfMemory` is the line written
    // when a codec cannot be made (the rows after it are left out).
    template <class Row, size_t N>
    void Fill(const Row (&table)[N], const char* outOfMemory)
    {
        m_listCodecs.reserve(N);
        for (const Row& row : table) {
            auto* codec = new (std::nothrow) Codec(row);
            if (!codec) {
                ZEQ_TRACE_ERROR_LINE(outOfMemory << self(this));
                break;
            }
            codec->AddRef();
            m_listCodecs.push_back(codec);
        }
    }
    void ReleaseAll()
    {
        for (IZeqMediaCodec* codec : m_listCodecs)
            codec->Release();
        m_listCodecs.clear();
    }

private:
    std::vector<IZeqMediaCodec*> m_listCodecs;
};

} // namespace zeq

#include "ZeqAudioCodecEnumerator.h"

#include <cstring>
#include <new>
#include <utility>

#include "ZeqAudioCodec.h"
#include "ZeqTrace.h"
#include "tavaudioengine/ITavAudioEngine.h"
#include "tavaudioengine/TavAECodecInst.h"

namespace zeq {

namespace {

// The characters of the record's RTP name that fit the description: no
// more than the record says, than the text holds, or than the field keeps
// beside its NUL.
size_t NameLength(const TavAECodecInst& record)
{
    if (!record.rtpName || record.rtpNameLen <= 0)
        return 0;
    size_t length = static_cast<size_t>(record.rtpNameLen);
    if (length > kZeqAudioCodecNameSize - 1)
        length = kZeqAudioCodecNameSize - 1;
    const void* end = std::memchr(record.rtpName, '\0', length);
    return end ? static_cast<size_t>(static_cast<const char*>(end) - record.rtpName) : length;
}

} // namespace

// The library's codec for an engine payload type; 0 for the engine's
// codecs the library does not list (redundancy among them).
ZeqCodecType CodecTypeOfPayload(int32_t payloadType)
{
    switch (payloadType) {
    case 0:
        return ZeqCodecType_PCMU;
    case 8:
        return ZeqCodecType_PCMA;
    case 102:
        return ZeqCodecType_iLBC;
    case 101:
        return ZeqCodecType_OPUS;
    case 9:
        return ZeqCodecType_G722;
    case 13:
        return ZeqCodecType_CN;
    case 18:
        return ZeqCodecType_G729;
    case 103:
        return ZeqCodecType_G7221_24;
    case 104:
        return ZeqCodecType_G7221_32;
    case 105:
        return ZeqCodecType_HexelHP;
    case 106:
        return ZeqCodecType_HexelULP;
    case 107:
        return ZeqCodecType_G7222;
    default:
        return static_cast<ZeqCodecType>(0);
    }
}

bool ZeqAudioCodecFromEngineRecord(const TavAECodecInst& record, ZeqAudioCodecStruct& codec)
{
    const ZeqCodecType type = CodecTypeOfPayload(record.pltype);
    if (type == 0)
        return false;
    codec = ZeqAudioCodecStruct{};
    codec.eCodecType = type;
    const size_t length = NameLength(record);
    if (length)
        std::memcpy(codec.szCodecName, record.rtpName, length);
    codec.szCodecName[length] = '\0';
    codec.iCodecNameLen = static_cast<int32_t>(length);
    codec.uPayload = static_cast<uint32_t>(record.pltype);
    codec.uClockRate = static_cast<uint32_t>(record.plfreq);
    codec.uEncodeFrameSize = static_cast<uint32_t>(record.pacsize);
    codec.uChannels = static_cast<uint32_t>(record.channels);
    codec.uBitRate = static_cast<uint32_t>(record.rate);
    codec.uCodecVersion = record.version;
    return true;
}

CZeqAudioCodecEnumerator::CZeqAudioCodecEnumerator(std::weak_ptr<ITavAudioEngine> audioEngine)
{
    ZEQ_TRACE_DETAIL_LINE("CZeqAudioCodecEnumerator::CZeqAudioCodecEnumerator, begin" << self(this));
    m_pAudioEngine = std::move(audioEngine);
    ZEQ_TRACE_DETAIL_LINE("CZeqAudioCodecEnumerator::CZeqAudioCodecEnumerator, end" << self(this));
}

CZeqAudioCodecEnumerator::~CZeqAudioCodecEnumerator()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqAudioCodecEnumerator::~CZeqAudioCodecEnumerator(), begin" << self(this));
    ReleaseCodecs();
    m_pAudioEngine.reset();
    ZEQ_TRACE_DETAIL_LINE("CZeqAudioCodecEnumerator::~CZeqAudioCodecEnumerator(), end" << self(this));
}

ZEQRESULT CZeqAudioCodecEnumerator::QueryInterface(const _tagUUID& iid, void** ppInterface)
{
    ZEQ_QI_OWN(IID_IZeqMediaCodecEnumerator, IZeqMediaCodecEnumerator)
    return QueryUnknown(static_cast<IZeqMediaCodecEnumerator*>(this), iid, ppInterface);
}

void CZeqAudioCodecEnumerator::ReleaseCodecs()
{
    for (IZeqMediaCodec* codec : m_listCodecs)
        codec->Release();
    m_listCodecs.clear();
}

bool CZeqAudioCodecEnumerator::AppendCodec(const TavAECodecInst& record)
{
    ZeqAudioCodecStruct description;
    if (!ZeqAudioCodecFromEngineRecord(record, description))
        return false;
    IZeqMediaCodec* codec = new (std::nothrow) CZeqAudioCodec(description);
    if (!codec) {
        ZEQ_TRACE_ERROR_LINE("CZeqAudioCodecEnumerator::GetNumber, out of memory" << self(this));
        return false;
    }
    codec->AddRef();
    m_listCodecs.push_back(codec);
    return true;
}

ZEQRESULT CZeqAudioCodecEnumerator::GetNumber(int& count)
{
    const std::shared_ptr<ITavAudioEngine> engine = m_pAudioEngine.lock();
    if (!engine) {
        ZEQ_TRACE_ERROR_LINE("CZeqAudioCodecEnumerator::GetNumber, Audio engine [m_pAudioEngine] is NULL"
                             << self(this));
        return ZEQ_E_POINTER;
    }
    ReleaseCodecs();
    count = 0;
    const int32_t records = engine->GetCodecCount();
    for (int32_t index = 0; index < records; ++index) {
        TavAECodecInst record{};
        if (engine->GetCodecByIndex(index, record) == -1)
            continue;
        if (AppendCodec(record))
            ++count;
    }
    return ZEQ_S_OK;
}

ZEQRESULT CZeqAudioCodecEnumerator::GetCodec(int index, IZeqMediaCodec** ppCodec)
{
    if (m_listCodecs.empty()) {
        int filled = 0;
        (void)GetNumber(filled);
    }
    const size_t size = m_listCodecs.size();
    if (!ppCodec || index < 0 || static_cast<size_t>(index) >= size) {
        ZEQ_TRACE_ERROR_LINE("CZeqAudioCodecEnumerator::GetCodec(), Invalid arguments, iIndex:"
                             << index << ", codecNumber:" << size << ", ppCodec:" << static_cast<const void*>(ppCodec)
                             << self(this));
        return ZEQ_E_INVALIDARG;
    }
    IZeqMediaCodec* codec = m_listCodecs[static_cast<size_t>(index)];
    codec->AddRef();
    *ppCodec = codec;
    ZeqCodecType type = static_cast<ZeqCodecType>(0);
    (void)codec->GetCodecType(type);
    ZEQ_TRACE_DETAIL_LINE("CZeqAudioCodecEnumerator::GetCodec(),iIndex:" << index << ",codec type:" << type
                                                                         << self(this));
    return ZEQ_S_OK;
}

IZeqMediaCodecEnumerator* CreateAudioCodecEnumerator(std::weak_ptr<ITavAudioEngine> audioEngine)
{
    auto* list = new (std::nothrow) CZeqAudioCodecEnumerator(std::move(audioEngine));
    if (!list) {
        ZEQ_TRACE_ERROR_LINE("CreateAudioCodecEnumerator, failed to allocate CZeqAudioCodecEnumerator");
        return nullptr;
    }
    list->AddRef();
    return list;
}

} // namespace zeq

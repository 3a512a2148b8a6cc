#pragma once
#include <cstdint>

namespace velo {

// The stack's side of one RTP session. Reference counted; the last Release
// destroys it.
class IRTPSessionClient {
public:
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

protected:
    virtual ~IRTPSessionClient() = default;
};

} // namespace velo

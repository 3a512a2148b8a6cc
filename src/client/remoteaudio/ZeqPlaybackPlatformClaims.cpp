/*
 * A process-wide map links each engine to the holder of its playback-platform slot. Claim inserts
 * or confirms an entry, and Release erases it for that holder alone.
 */
#include "ZeqPlaybackPlatformClaims.h"

#include <map>
#include <mutex>

namespace zeq {

namespace {

using ClaimTable = std::map<std::weak_ptr<ITavAudioEngine>, const void*, std::owner_less<>>;

struct Claims {
    std::mutex mutex;
    ClaimTable table;
};

// Never destroyed: a track may let go of its claim during the process's
// exit.
Claims& TheClaims()
{
    static Claims* const claims = new Claims;
    return *claims;
}

} // namespace

bool CZeqPlaybackPlatformClaims::Claim(const std::weak_ptr<ITavAudioEngine>& engine, const void* holder)
{
    Claims& claims = TheClaims();
    std::lock_guard<std::mutex> lock(claims.mutex);
    // emplace leaves an existing entry alone: with A listed, B's claim finds A and returns false,
    // while A's repeat returns true.
    const auto [entry, made] = claims.table.emplace(engine, holder);
    return made || entry->second == holder;
}

void CZeqPlaybackPlatformClaims::Release(const std::weak_ptr<ITavAudioEngine>& engine, const void* holder)
{
    Claims& claims = TheClaims();
    std::lock_guard<std::mutex> lock(claims.mutex);
    const auto entry = claims.table.find(engine);
    if (entry != claims.table.end() && entry->second == holder)
        claims.table.erase(entry);
}

} // namespace zeq

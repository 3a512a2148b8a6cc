/*
 * Turns a target name into a kind, and the kind into the options that tell the share track what to
 * capture. A window share sets one option; a portion share sets two, display first.
 */
#include "ShareTarget.h"

#include "zeq/ZeqTrackVocabulary.h"

namespace zeqshare {

namespace {

constexpr zeq::_tagRect kDisplayRegion{0, 0, 1920, 1080};

} // namespace

bool ShareTarget::Choose(const std::string& name)
{
    // An unknown name leaves the earlier kind in place.
    if (name == "display")
        kind = Kind::Display;
    else if (name == "window")
        kind = Kind::Window;
    else if (name == "portion")
        kind = Kind::Portion;
    else
        return false;
    return true;
}

zeq::_tagRect ShareTarget::Region() const
{
    switch (kind) {
    case Kind::Window:
        return kWindow;
    case Kind::Portion:
        return kPortion;
    default:
        return kDisplayRegion;
    }
}

ZEQRESULT ShareTarget::Select(zeq::IZeqLocalScreenShareTrack& share) const
{
    if (kind == Kind::Window) {
        // The option is given the address and size of a pointer-wide handle, so the stored 64-bit
        // integer is converted first.
        void* handle = reinterpret_cast<void*>(static_cast<intptr_t>(window));
        return share.SetOption(zeq::ZeqTrackOption_AddSharedWindow, &handle, sizeof handle);
    }
    unsigned long display = kDisplay;
    ZEQRESULT result = share.SetOption(zeq::ZeqTrackOption_SelectSharedDisplay, &display, sizeof display);
    // A display share is complete here. A refused display ends here as well, so a portion is never
    // sent without its display.
    if (result != ZEQ_S_OK || kind == Kind::Display)
        return result;
    // The portion reaches the capturer the display made and is not kept,
    // so it comes after the display.
    zeq::_tagRect portion = kPortion;
    return share.SetOption(zeq::ZeqTrackOption_SelectSharedPortion, &portion, sizeof portion);
}

} // namespace zeqshare

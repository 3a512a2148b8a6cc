#pragma once

// The engine's volume-control face of a device platform. The engine reaches
// a platform's volume through its own objects; the library never calls this
// face, it only has to be the platform's first base.
class ITAVVolumeControlProtocol {
public:
    virtual ~ITAVVolumeControlProtocol() = default;
};

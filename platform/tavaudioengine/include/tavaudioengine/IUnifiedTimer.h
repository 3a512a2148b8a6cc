#pragma once

// A timer of the engine that a device platform may drive. Opaque to the
// library: a platform takes it and gives it back.
class IUnifiedTimer {
public:
    virtual ~IUnifiedTimer() = default;
};

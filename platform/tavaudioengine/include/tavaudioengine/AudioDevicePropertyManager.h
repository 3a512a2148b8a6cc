#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

// The property record of an audio device platform. Only the engine reads
// and writes it, through the accessors of AudioDevicePropertyManager; a
// platform itself never uses it.
struct AudioDeviceProperty {
    uint32_t uHeader;     // not accessed singly
    uint8_t bDeviceFlag;  // the 3rd accessor
    uint8_t reserved[11]; // not accessed singly
    uint32_t uValue1;     // 9th
    uint32_t uValue2;     // 10th
    uint16_t uShort1;     // 11th
    uint16_t uShort2;     // 13th
    uint32_t uValue3;     // 14th
    uint32_t uValue4;     // 15th
    uint32_t uValue5;     // 16th / 17th
    uint32_t uValue6;     // 18th / 19th
    uint32_t uValue7;     // 20th / 21st
    float fGain;          // 22nd / 23rd
    uint8_t bFlag2;       // 24th / 25th
    uint8_t bFlag3;       // 26th / 27th
    uint8_t fill[2];
};
static_assert(sizeof(AudioDeviceProperty) == 56, "the device property record is 56 bytes");
static_assert(offsetof(AudioDeviceProperty, bDeviceFlag) == 4, "device flag at 4");
static_assert(offsetof(AudioDeviceProperty, uValue1) == 16, "first value at 16");
static_assert(offsetof(AudioDeviceProperty, uShort1) == 24, "first short at 24");
static_assert(offsetof(AudioDeviceProperty, uValue3) == 28, "third value at 28");
static_assert(offsetof(AudioDeviceProperty, fGain) == 48, "gain at 48");
static_assert(offsetof(AudioDeviceProperty, bFlag2) == 52, "second flag at 52");

// The device-property face of a device platform: a record the constructor
// zeroes and 27 accessors in slot order, which the engine calls. The names
// are the stand-in's own; the bodies are the defaults every platform keeps.
class AudioDevicePropertyManager {
public:
    AudioDevicePropertyManager() { std::memset(&m_property, 0, sizeof m_property); }
    virtual ~AudioDevicePropertyManager() = default;

    virtual void ResetDeviceProperty() {}                                                          // 1st
    virtual int32_t QueryDevicePropertyState() { return 0; }                                       // 2nd
    virtual void SetDeviceFlag(uint8_t flag) { m_property.bDeviceFlag = flag; }                    // 3rd
    virtual int32_t QueryDeviceCapability() { return 0; }                                          // 4th
    virtual void NotifyDevicePropertyChanged() {}                                                  // 5th
    virtual int32_t QueryDeviceLatency() { return 0; }                                             // 6th
    virtual void SetDeviceProperty(const AudioDeviceProperty& property) { m_property = property; } // 7th
    virtual AudioDeviceProperty GetDeviceProperty() { return m_property; }                         // 8th
    virtual void SetDeviceValue1(uint32_t value) { m_property.uValue1 = value; }                   // 9th
    virtual void SetDeviceValue2(uint32_t value) { m_property.uValue2 = value; }                   // 10th
    virtual void SetDeviceShort1(uint16_t value) { m_property.uShort1 = value; }                   // 11th
    virtual void NotifyDeviceFormatChanged() {}                                                    // 12th
    virtual void SetDeviceShort2(uint16_t value) { m_property.uShort2 = value; }                   // 13th
    virtual void SetDeviceValue3(uint32_t value) { m_property.uValue3 = value; }                   // 14th
    virtual void SetDeviceValue4(uint32_t value) { m_property.uValue4 = value; }                   // 15th
    virtual void SetDeviceValue5(uint32_t value) { m_property.uValue5 = value; }                   // 16th
    virtual void GetDeviceValue5(uint32_t& value) { value = m_property.uValue5; }                  // 17th
    virtual void SetDeviceValue6(uint32_t value) { m_property.uValue6 = value; }                   // 18th
    virtual void GetDeviceValue6(uint32_t& value) { value = m_property.uValue6; }                  // 19th
    virtual void SetDeviceValue7(uint32_t value) { m_property.uValue7 = value; }                   // 20th
    virtual void GetDeviceValue7(uint32_t& value) { value = m_property.uValue7; }                  // 21st
    virtual void SetDeviceGain(float gain) { m_property.fGain = gain; }                            // 22nd
    virtual void GetDeviceGain(float& gain) { gain = m_property.fGain; }                           // 23rd
    virtual int32_t SetDeviceFlag2(bool flag)                                                      // 24th
    {
        m_property.bFlag2 = flag ? 1 : 0;
        return 0;
    }
    virtual bool GetDeviceFlag2() { return m_property.bFlag2 != 0; }             // 25th
    virtual void SetDeviceFlag3(bool flag) { m_property.bFlag3 = flag ? 1 : 0; } // 26th
    virtual bool GetDeviceFlag3() { return m_property.bFlag3 != 0; }             // 27th

protected:
    AudioDeviceProperty m_property;
};

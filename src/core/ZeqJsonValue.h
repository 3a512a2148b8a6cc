#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ZeqJsonArray.h"
#include "ZeqJsonObject.h"

namespace json {

enum ValueType : uint32_t {
    NULLVal = 0,
    StringVal = 1,
    IntVal = 2,
    Int64Val = 3,
    FloatVal = 4,
    DoubleVal = 5,
    ObjectVal = 6,
    ArrayVal = 7,
    BoolVal = 8,
    UIntVal = 9,
};

// One JSON value. Every representation is kept side by side, and the numeric
// ones are kept in step whenever the value receives a number, so a number
// can be read back as any numeric type.
class Value {
public:
    Value();
    Value(const Value& other);
    Value(Value&& other) noexcept;
    Value(const std::string& text);
    Value(std::string&& text);
    Value(int number);
    Value(const Array& array);
    Value(Array&& array);
    Value(const Object& object);
    Value(Object&& object);
    ~Value();

    // The kinds without a constructor of their own.
    [[nodiscard]] static Value FromBool(bool flag);
    [[nodiscard]] static Value FromUInt(uint32_t number);
    [[nodiscard]] static Value FromInt64(int64_t number);
    [[nodiscard]] static Value FromFloat(float number);
    [[nodiscard]] static Value FromDouble(double number);

    // Copies the kind and the fields of that kind; the other fields keep
    // what they held.
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;

    // Members of the value's object (whatever the kind says): inserted as a
    // null value if absent; the const forms give a shared null value for a
    // missing key.
    Value& operator[](const std::string& key);
    Value& operator[](const char* key);
    const Value& operator[](const std::string& key) const;
    const Value& operator[](const char* key) const;
    // Elements of the value's array; the index must be below size().
    Value& operator[](unsigned long index);
    const Value& operator[](unsigned long index) const;

    // Numbers of different kinds compare by value; see the source for the
    // exact rules between the integer kinds.
    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }

    // The kind becomes null; nothing else changes.
    void Clear();
    // Members of an object, elements of an array, 1 for every other kind.
    size_t size() const;
    bool HasKey(const std::string& key) const;
    int HasKeys(const std::vector<std::string>& keys) const;
    int HasKeys(const char** keys, int count) const;

    // Merges `other` into this value: same kinds replace, objects merge
    // member by member. False when the kinds differ or a member conflicted.
    bool MergeValue(const Value& other);

    ValueType GetType() const { return m_eType; }
    int32_t ToInt() const { return m_iValue; }
    int64_t ToInt64() const { return m_llValue; }
    uint32_t ToUInt() const { return m_uValue; }
    float ToFloat() const { return m_fValue; }
    double ToDouble() const { return m_dValue; }
    bool ToBool() const { return m_bValue; }
    const std::string& ToString() const { return m_strValue; }
    const Object& ToObject() const { return m_objValue; }
    const Array& ToArray() const { return m_arrValue; }

private:
    void CopyFrom(const Value& other);
    void SetInt(int32_t number);
    void SetInt64(int64_t number);
    void SetUInt(uint32_t number);
    void SetFloat(float number, double wide);
    void SetDouble(double number);
    [[nodiscard]] bool NumberEquals(const Value& other) const;
    [[nodiscard]] bool IntegerEquals(const Value& other) const;
    [[nodiscard]] bool MergeObject(const Object& other);

    ValueType m_eType = NULLVal;
    int32_t m_iValue = 0;
    float m_fValue = 0.0f;
    double m_dValue = 0.0;
    std::string m_strValue;
    Object m_objValue;
    Array m_arrValue;
    bool m_bValue = false;
    uint32_t m_uValue = 0;
    int64_t m_llValue = 0;
};

} // namespace json

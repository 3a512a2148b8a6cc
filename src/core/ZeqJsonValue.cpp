#include "ZeqJsonValue.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "ZeqJsonNumbers.h"

namespace json {

namespace {

bool IsNumeric(ValueType type)
{
    return type == IntVal || type == Int64Val || type == FloatVal || type == DoubleVal || type == UIntVal;
}

bool Is32Bit(ValueType type) { return type == IntVal || type == UIntVal; }

template <class Container>
bool SameElements(const Container& a, const Container& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

} // namespace

Value::Value() = default;

Value::Value(const Value& other) { CopyFrom(other); }

Value::Value(Value&& other) noexcept = default;

Value::Value(const std::string& text) : m_eType(StringVal), m_strValue(text) {}

Value::Value(std::string&& text) : m_eType(StringVal), m_strValue(std::move(text)) {}

Value::Value(int number) : m_eType(IntVal) { SetInt(number); }

Value::Value(const Array& array) : m_eType(ArrayVal), m_arrValue(array) {}

Value::Value(Array&& array) : m_eType(ArrayVal), m_arrValue(std::move(array)) {}

Value::Value(const Object& object) : m_eType(ObjectVal), m_objValue(object) {}

Value::Value(Object&& object) : m_eType(ObjectVal), m_objValue(std::move(object)) {}

Value::~Value() = default;

Value Value::FromBool(bool flag)
{
    Value value;
    value.m_eType = BoolVal;
    value.m_bValue = flag;
    return value;
}

Value Value::FromUInt(uint32_t number)
{
    Value value;
    value.m_eType = UIntVal;
    value.SetUInt(number);
    return value;
}

Value Value::FromInt64(int64_t number)
{
    Value value;
    value.m_eType = Int64Val;
    value.SetInt64(number);
    return value;
}

Value Value::FromFloat(float number)
{
    Value value;
    value.m_eType = FloatVal;
    value.SetFloat(number, static_cast<double>(number));
    return value;
}

Value Value::FromDouble(double number)
{
    Value value;
    value.m_eType = DoubleVal;
    value.SetDouble(number);
    return value;
}

Value& Value::operator=(const Value& other)
{
    if (this != &other)
        CopyFrom(other);
    return *this;
}

// Moved out first, so that a member of this very value can be moved into it.
// As with a copy, only the fields of the source's kind change.
Value& Value::operator=(Value&& other) noexcept
{
    if (this == &other)
        return *this;
    Value taken(std::move(other));
    switch (taken.m_eType) {
    case StringVal:
        m_strValue.swap(taken.m_strValue);
        break;
    case ObjectVal:
        m_objValue = std::move(taken.m_objValue);
        break;
    case ArrayVal:
        m_arrValue = std::move(taken.m_arrValue);
        break;
    default:
        CopyFrom(taken);
        return *this;
    }
    m_eType = taken.m_eType;
    return *this;
}

// `other` may be a member of this value and may be gone once this value's
// object or array is replaced: its kind is read first, and the containers
// copy before they let go of their old contents.
void Value::CopyFrom(const Value& other)
{
    const ValueType type = other.m_eType;
    switch (type) {
    case StringVal:
        m_strValue = other.m_strValue;
        break;
    case IntVal:
        SetInt(other.m_iValue);
        break;
    case Int64Val:
        SetInt64(other.m_llValue);
        break;
    case FloatVal:
        SetFloat(other.m_fValue, other.m_dValue);
        break;
    case DoubleVal:
        SetDouble(other.m_dValue);
        break;
    case ObjectVal:
        m_objValue = other.m_objValue;
        break;
    case ArrayVal:
        m_arrValue = other.m_arrValue;
        break;
    case BoolVal:
        m_bValue = other.m_bValue;
        break;
    case UIntVal:
        SetUInt(other.m_uValue);
        break;
    case NULLVal:
        break;
    }
    m_eType = type;
}

void Value::SetInt(int32_t number)
{
    m_iValue = number;
    m_llValue = number;
    m_fValue = static_cast<float>(number);
    m_dValue = number;
    if (number >= 0)
        m_uValue = static_cast<uint32_t>(number);
}

void Value::SetInt64(int64_t number)
{
    m_iValue = detail::Low32(number);
    m_llValue = number;
    m_fValue = static_cast<float>(number);
    m_dValue = static_cast<double>(number);
    if (number >= 0)
        m_uValue = static_cast<uint32_t>(number);
}

void Value::SetUInt(uint32_t number)
{
    m_uValue = number;
    m_iValue = static_cast<int32_t>(number);
    m_llValue = number;
    m_fValue = static_cast<float>(m_llValue);
    m_dValue = static_cast<double>(m_llValue);
}

// A float keeps the double it was copied with.
void Value::SetFloat(float number, double wide)
{
    m_fValue = number;
    m_llValue = detail::SaturateToInt64(number);
    m_iValue = detail::SaturateToInt32(number);
    m_dValue = wide;
    if (number >= 0)
        m_uValue = static_cast<uint32_t>(m_llValue);
}

void Value::SetDouble(double number)
{
    m_dValue = number;
    m_llValue = detail::SaturateToInt64(number);
    m_iValue = detail::SaturateToInt32(number);
    m_fValue = detail::SaturateToFloat(number);
    if (number >= 0)
        m_uValue = static_cast<uint32_t>(m_llValue);
}

Value& Value::operator[](const std::string& key) { return m_objValue[key]; }
Value& Value::operator[](const char* key) { return m_objValue[key]; }
const Value& Value::operator[](const std::string& key) const { return m_objValue[key]; }
const Value& Value::operator[](const char* key) const { return m_objValue[key]; }
Value& Value::operator[](unsigned long index) { return m_arrValue[index]; }
const Value& Value::operator[](unsigned long index) const { return m_arrValue[index]; }

bool Value::operator==(const Value& other) const
{
    if (m_eType != other.m_eType)
        return IsNumeric(m_eType) && IsNumeric(other.m_eType) && NumberEquals(other);
    switch (m_eType) {
    case NULLVal:
        return true;
    case StringVal:
        return m_strValue == other.m_strValue;
    case BoolVal:
        return m_bValue == other.m_bValue;
    case ObjectVal:
        return SameElements(m_objValue, other.m_objValue);
    case ArrayVal:
        return SameElements(m_arrValue, other.m_arrValue);
    default:
        return NumberEquals(other);
    }
}

// A double on either side compares as doubles, else a float as floats, both
// within 1e-9; the integer kinds compare their bits.
bool Value::NumberEquals(const Value& other) const
{
    if (m_eType == DoubleVal || other.m_eType == DoubleVal)
        return std::fabs(m_dValue - other.m_dValue) < 1e-9;
    if (m_eType == FloatVal || other.m_eType == FloatVal)
        return std::fabs(m_fValue - other.m_fValue) < 1e-9;
    return IntegerEquals(other);
}

// Not symmetric between 32- and 64-bit kinds: a 32-bit value on the left
// meets only the low 32 bits of a 64-bit one (an unsigned one sign-extended
// first), a 64-bit value on the left compares all 64 bits.
bool Value::IntegerEquals(const Value& other) const
{
    if (Is32Bit(m_eType) && Is32Bit(other.m_eType)) {
        const uint32_t left = m_eType == IntVal ? static_cast<uint32_t>(m_iValue) : m_uValue;
        const uint32_t right = other.m_eType == IntVal ? static_cast<uint32_t>(other.m_iValue) : other.m_uValue;
        return left == right;
    }
    if (m_eType == IntVal)
        return m_iValue == detail::Low32(other.m_llValue);
    if (m_eType == UIntVal)
        return static_cast<int64_t>(static_cast<int32_t>(m_uValue)) == other.m_llValue;
    int64_t right = other.m_llValue;
    if (other.m_eType == IntVal)
        right = other.m_iValue;
    else if (other.m_eType == UIntVal)
        right = other.m_uValue;
    return m_llValue == right;
}

void Value::Clear() { m_eType = NULLVal; }

size_t Value::size() const
{
    if (m_eType == ObjectVal)
        return m_objValue.size();
    if (m_eType == ArrayVal)
        return m_arrValue.size();
    return 1;
}

bool Value::HasKey(const std::string& key) const { return m_objValue.HasKey(key); }
int Value::HasKeys(const std::vector<std::string>& keys) const { return m_objValue.HasKeys(keys); }
int Value::HasKeys(const char** keys, int count) const { return m_objValue.HasKeys(keys, count); }

bool Value::MergeValue(const Value& other)
{
    if (this == &other)
        return true;
    if (other.m_eType == NULLVal || other.m_eType != m_eType)
        return false;
    if (m_eType != ObjectVal) {
        *this = other;
        return true;
    }
    return MergeObject(other.m_objValue);
}

// Every member is visited even after a conflict; a member that exists here
// with another kind is left as it is.
bool Value::MergeObject(const Object& other)
{
    bool merged = true;
    for (const auto& [key, theirs] : other) {
        Value& mine = m_objValue[key];
        if (mine.m_eType == ObjectVal)
            merged = mine.MergeValue(theirs) && merged;
        else if (mine.m_eType == NULLVal || mine.m_eType == theirs.m_eType)
            mine = theirs;
        else
            merged = false;
    }
    return merged;
}

} // namespace json

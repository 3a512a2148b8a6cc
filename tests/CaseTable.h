#pragma once
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>

// Names the cases of a parameterised table after their `name` field.
template <class Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info)
{
    return info.param.name;
}

// Table cases with a `name` print as that name in the test's output. In the
// unnamed namespace, where the test files keep their case records, so that
// the printer finds it next to them.
namespace {
template <class Case, class = decltype(std::declval<const Case&>().name)>
std::ostream& operator<<(std::ostream& os, const Case& c)
{
    return os << c.name;
}
} // namespace

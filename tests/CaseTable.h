#pragma once
#include <gtest/gtest.h>

#include <string>

// Names the cases of a parameterised table after their `name` field.
template <class Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info)
{
    return info.param.name;
}

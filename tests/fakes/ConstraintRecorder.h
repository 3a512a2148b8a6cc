#pragma once
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "CaseTable.h"
#include "ZeqSafeConstraint.h"

// A fixture that replaces the constraint handler with one that records every
// call together with the errno it saw, and restores the previous handler.
struct ConstraintCall {
    std::string message;
    void* pointer;
    int error;
    int errnoSeen;
};

class ConstraintRecorder : public ::testing::Test {
protected:
    void SetUp() override
    {
        Calls().clear();
        m_previous = set_constraint_handler_s(&Record);
        errno = 0;
    }
    void TearDown() override { set_constraint_handler_s(m_previous); }

    static std::vector<ConstraintCall>& Calls()
    {
        static std::vector<ConstraintCall> calls;
        return calls;
    }

    // Exactly one call with `message` and `error` (and errno set to it), or
    // no call at all when `message` is null.
    static void ExpectReported(const char* message, int error)
    {
        if (!message) {
            EXPECT_TRUE(Calls().empty()) << Calls().front().message;
            return;
        }
        ASSERT_EQ(Calls().size(), 1u);
        EXPECT_EQ(Calls()[0].message, message);
        EXPECT_EQ(Calls()[0].pointer, nullptr);
        EXPECT_EQ(Calls()[0].error, error);
        EXPECT_EQ(Calls()[0].errnoSeen, error);
    }

    // The result, errno and the handler call of one call that should give
    // `expected`, reporting `message` (null: nothing reported, errno 0).
    static void ExpectResult(int result, int expected, const char* message)
    {
        EXPECT_EQ(result, expected);
        EXPECT_EQ(errno, message ? expected : 0);
        ExpectReported(message, expected);
    }

private:
    static void Record(const char* message, void* pointer, int error)
    {
        Calls().push_back({message ? message : "<null>", pointer, error, errno});
    }

    constraint_handler_t m_previous = nullptr;
};

// The bytes of a literal, embedded zero bytes included.
template <size_t N>
std::string Bytes(const char (&text)[N])
{
    return std::string(text, N - 1);
}

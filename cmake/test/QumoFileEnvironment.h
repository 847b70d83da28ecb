// A test file's global environment in a program that holds the tests of
// several files: it is set up and torn down only when a test of its own
// file runs, as when the file was a program of its own. The test programs'
// compile units register each file's environments through it
// (cmake/qumo_test_unit.py).
#pragma once

#include <cstring>

#include <gtest/gtest.h>

namespace qumo_test {

class FileEnvironment : public ::testing::Environment {
public:
    FileEnvironment(const char* file, ::testing::Environment* inner) : file_(file), inner_(inner) {}
    ~FileEnvironment() override { delete inner_; }

    void SetUp() override
    {
        active_ = fileRuns();
        if (active_)
            inner_->SetUp();
    }
    void TearDown() override
    {
        if (active_)
            inner_->TearDown();
    }

private:
    // Which tests run is known once the filter was applied, before any
    // environment is set up.
    bool fileRuns() const
    {
        const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
        for (int i = 0; i < unit.total_test_suite_count(); ++i) {
            const ::testing::TestSuite* suite = unit.GetTestSuite(i);
            for (int j = 0; j < suite->total_test_count(); ++j) {
                const ::testing::TestInfo* info = suite->GetTestInfo(j);
                if (info->should_run() && std::strcmp(info->file(), file_) == 0)
                    return true;
            }
        }
        return false;
    }

    const char* file_;
    ::testing::Environment* inner_;
    bool active_ = false;
};

// As ::testing::AddGlobalTestEnvironment: returns the environment given.
inline ::testing::Environment* AddFileEnvironment(const char* file, ::testing::Environment* env)
{
    ::testing::AddGlobalTestEnvironment(new FileEnvironment(file, env));
    return env;
}

}  // namespace qumo_test

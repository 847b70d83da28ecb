// Checks the whole of an object-layer failure: type, reason, class,
// family, flags, location code and detail text.
#ifndef TIRSA_TEST_SUPPORT_EXPECTFAILURE_H
#define TIRSA_TEST_SUPPORT_EXPECTFAILURE_H

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "com/vantor/pelk/tirsa/api/Exception.h"

namespace tirsatest {

struct Failure {
    bool logic;  // a LogicException (flag 0x8000 added)
    uint32_t reason;
    com::vantor::pelk::tirsa::api::ErrorClass errorClass;
    com::vantor::pelk::tirsa::api::ErrorFamily family;
    uint32_t location;
    std::string detail;
};

inline void expectFailure(const std::function<void()>& body, const Failure& f,
                          const std::string& what = "")
{
    namespace api = com::vantor::pelk::tirsa::api;
    SCOPED_TRACE(what.empty() ? f.detail : what);
    try {
        body();
        ADD_FAILURE() << "no exception";
    } catch (const api::Exception& e) {
        EXPECT_EQ(f.logic, dynamic_cast<const api::LogicException*>(&e) != nullptr);
        EXPECT_EQ(f.reason, e.reason());
        EXPECT_EQ(f.errorClass, e.classification());
        EXPECT_EQ(f.family, e.family());
        EXPECT_EQ(f.logic ? api::ERROR_FLAG_LOGICAL : 0, e.flags());
        EXPECT_EQ(f.location, e.location());
        EXPECT_EQ(f.detail, e.detail());
    }
}

}  // namespace tirsatest

#endif

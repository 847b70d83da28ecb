// What the protocol library's test programs share: the XML runtime around
// the whole program, and the text of a failure.
#ifndef OOPP_TEST_OOPPTESTSUPPORT_H
#define OOPP_TEST_OOPPTESTSUPPORT_H

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <string>

#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/oopp/req/OoppXmlOps.h"

namespace oopptest {

class XmlRuntime : public ::testing::Environment {
public:
    void SetUp() override { com::vantor::pelk::tirsa::oopp::req::OoppXmlOps::initialize(); }
    void TearDown() override { com::vantor::pelk::tirsa::oopp::req::OoppXmlOps::terminate(); }
};

// The detail of the object-layer exception the body throws, the what() of
// any other, or "no exception".
inline std::string failure(const std::function<void()>& body)
{
    try {
        body();
    } catch (const com::vantor::pelk::tirsa::api::Exception& e) {
        return e.detail();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "no exception";
}

}  // namespace oopptest

#endif

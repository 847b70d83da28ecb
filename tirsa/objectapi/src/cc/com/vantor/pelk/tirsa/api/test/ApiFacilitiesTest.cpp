// What the library offers its users beside sessions: certificate
// verification handlers registered per thread and session, the certificate
// texts, and the image information record.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <memory>
#include <string>
#include <typeinfo>

#include "com/vantor/pelk/bexl/mt/Runnable.h"
#include "com/vantor/pelk/bexl/mt/Thread.h"
#include "com/vantor/pelk/bexl/type/ContainerContext.h"
#include "com/vantor/pelk/tirsa/api/security/cert/VerificationHandler.h"
#include "com/vantor/pelk/tirsa/sys/ImageInfo.h"
#include "support/ExpectFailure.h"
#include "support/FixtureSession.h"
#include "support/LogCapture.h"

namespace {

namespace api = com::vantor::pelk::tirsa::api;
namespace cert = com::vantor::pelk::tirsa::api::security::cert;
namespace bexl = com::vantor::pelk::bexl;
using cert::CertificateResult;
using cert::VerificationHandler;
using cert::VerificationHandlerManager;
using tirsatest::expectFailure;

class Verifier : public VerificationHandler {
public:
    using VerificationHandler::VerificationHandler;
    void verify() override { ++verified; }
    int verified = 0;
};

// A plain handler, which a verification registry should never hold.
class PlainHandler : public cert::Handler {
public:
    using cert::Handler::Handler;
};

// Reaches the base registry's add, to put a plain handler in.
class OpenManager : public VerificationHandlerManager {
public:
    void put(const cert::HandlerRef& h) { HandlerManager::add(h); }
};

api::SessionRef session(const std::string& sid)
{
    return api::SessionRef(new tirsatest::FixtureSession({}, sid));
}

bool threadHasRegistry()
{
    return bool(bexl::type::ContainerContext::current()->find(VerificationHandlerManager::KEY));
}

TEST(VerificationHandlerTest, ANewThreadHasNothingRegistered)
{
    tirsatest::LogCapture log;
    EXPECT_FALSE(threadHasRegistry());
    EXPECT_TRUE(!VerificationHandlerManager::instance()->get("s1:p1"));
    EXPECT_TRUE(VerificationHandlerManager::instance()->empty());
    EXPECT_TRUE(threadHasRegistry());
    VerificationHandlerManager::removeInstance();
    EXPECT_FALSE(threadHasRegistry());
    EXPECT_EQ(std::vector<std::string>{"DEBUG : get handler [id=s1:p1]: not found"},
              log.lines("DEBUG : get handler"));
}

TEST(VerificationHandlerTest, GuardsNestAndTheLastOneTakesTheRegistryAway)
{
    tirsatest::LogCapture log;
    const cert::VerificationHandlerRef outer(new Verifier(session("s1:p1")));
    const cert::VerificationHandlerRef inner(new Verifier(session("s2:p1")));
    {
        VerificationHandler::Auto first(outer);
        {
            VerificationHandler::Auto second(inner.get());
            EXPECT_EQ(inner, VerificationHandlerManager::instance()->get("s2:p1"));
            EXPECT_EQ(outer, VerificationHandlerManager::instance()->get("s1:p1"));
            EXPECT_EQ(inner, cert::VerificationHandlerRef(second));
        }
        EXPECT_TRUE(!VerificationHandlerManager::instance()->get("s2:p1"));
        EXPECT_EQ(outer, VerificationHandlerManager::instance()->get("s1:p1"));
        EXPECT_TRUE(threadHasRegistry());
    }
    EXPECT_FALSE(threadHasRegistry());
    EXPECT_TRUE(VerificationHandlerManager::instance()->empty());
    VerificationHandlerManager::removeInstance();
}

TEST(VerificationHandlerTest, RegistryRecordsAreWritten)
{
    tirsatest::LogCapture log;
    {
        VerificationHandler::Auto guard(new Verifier(session("s1:p1")));
    }
    std::vector<std::string> records;
    for (const std::string& line : log.lines("DEBUG : ")) {
        if (line.find(" handler [id=") != std::string::npos)
            records.push_back(line);
    }
    EXPECT_EQ((std::vector<std::string>{"DEBUG : get handler [id=s1:p1]: not found",
                                        "DEBUG : put handler [id=s1:p1]",
                                        "DEBUG : remove handler [id=s1:p1]"}),
              records);
    EXPECT_FALSE(threadHasRegistry());
}

TEST(VerificationHandlerTest, OneHandlerPerSessionIdentifier)
{
    const cert::VerificationHandlerRef first(new Verifier(session("same:p1")));
    // Another session, the same configured identifier.
    const cert::VerificationHandlerRef second(new Verifier(session("same:p1")));
    VerificationHandler::Auto guard(first);
    expectFailure([&] { VerificationHandler::Auto again(second); },
                  {false, 0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_INVALID_PARAMETER, 0,
                   "A Handler has already been registered for this session: same:p1"});
    EXPECT_EQ(first, VerificationHandlerManager::instance()->get("same:p1"));
    EXPECT_EQ(1u, second->refCount(true)) << "the failed guard keeps no reference";

    expectFailure([] { VerificationHandler::Auto nil(new Verifier(api::SessionRef())); },
                  {true, 0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_LOGICAL, 0,
                   "Attempt to dereference nil Session reference."});
    EXPECT_EQ(first, VerificationHandlerManager::instance()->get("same:p1"));
}

TEST(VerificationHandlerTest, RegistrationsStayOnTheirThread)
{
    VerificationHandler::Auto guard(new Verifier(session("s1:p1")));
    struct Look : bexl::mt::Runnable {
        void run() override
        {
            had = threadHasRegistry();
            found = bool(VerificationHandlerManager::instance()->get("s1:p1"));
            VerificationHandlerManager::removeInstance();
        }
        bool had = true;
        bool found = true;
    } look;
    std::unique_ptr<bexl::mt::Thread> started(bexl::mt::Thread::start(look, true, "look"));
    ASSERT_TRUE(started);
    delete started->join();
    EXPECT_FALSE(look.had);
    EXPECT_FALSE(look.found);
    EXPECT_TRUE(VerificationHandlerManager::instance()->get("s1:p1"));
}

TEST(VerificationHandlerTest, AHandlerThatDoesNotVerifyIsRefusedOnLookup)
{
    const bexl::mem::RcoRef<OpenManager> open(new OpenManager);
    open->put(cert::HandlerRef(new PlainHandler(session("plain:p1"))));
    EXPECT_THROW(open->get("plain:p1"), std::bad_cast);
    const cert::VerificationHandlerRef v(new Verifier(session("v:p1")));
    v->setCertificateResult(cert::CertificateResultRef());
    EXPECT_TRUE(!v->getCertificateResult());
    EXPECT_EQ("v:p1", v->uniqueId());
    v->verify();
    EXPECT_EQ(1, dynamic_cast<Verifier&>(*v).verified);
}

TEST(CertificateTest, TextsOfACertificateAndItsStatus)
{
    const api::DateTime before(int64_t(1700000000) * 1000000, false);
    const api::DateTime after(int64_t(1800000000) * 1000000, false);
    const cert::CertificateResultRef result(new CertificateResult(
        "CN=subject", "CN=issuer", before, after, 3, 1, "MIIB", CertificateResult::VERIFICATION_STATUS_OK, 2));
    EXPECT_EQ("Subject Name:\n\tCN=subject\nIssuer Name:\n\tCN=issuer\nVersion number: 3\n"
              "Serial number: 1\nNot before date: " + before.toString(0) +
                  "\nNot after date: " + after.toString(0) + "\n",
              result->toString());
    EXPECT_NE(before.toString(0), after.toString(0));
    EXPECT_EQ(before, result->getNotBefore());
    EXPECT_EQ(after, result->getNotAfter());
    EXPECT_EQ("MIIB", result->getData());
    EXPECT_EQ(2u, result->getDepth());
    EXPECT_EQ(3u, result->getVersionNumber());
    EXPECT_EQ(1u, result->getSerialNumber());

    const struct {
        int status;
        const char* text;
    } statuses[] = {{0, "OK"},    {9, "CERT_HAS_EXPIRED"}, {32, "APPLICATION_VERIFICATION"},
                    {33, "UNKNOWN"}, {34, "34"},            {-1, "-1"}};
    for (const auto& s : statuses) {
        result->setVerificationStatus(CertificateResult::VerificationStatus(s.status));
        EXPECT_EQ(s.text, result->getVerificationStatusAsString());
    }
    for (int i = 0; i < CertificateResult::VERIFICATION_STATUS_MAX; ++i)
        EXPECT_EQ(i, CertificateResult::VERIFICATION_STATUS_NAMES[i].first);
}

TEST(ImageInfoTest, TheRecordDescribesTheLibrary)
{
    const BexlImageInfo_t* info = get_tirsa_image_info();
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(info, api::GetImageInfo());
    EXPECT_EQ(info, get_tirsa_image_info());
    void* lib = ::dlopen("libVantorTirsa4Api.so", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(nullptr, lib);
    EXPECT_EQ(reinterpret_cast<void*>(&get_tirsa_image_info), ::dlsym(lib, "get_tirsa_image_info"));
    ::dlclose(lib);

    EXPECT_EQ(1u, info->schema_ver);
    EXPECT_EQ(1u, info->version[0]);
    EXPECT_EQ(0u, info->version[1]);
    EXPECT_EQ(0u, info->version[2]);
    EXPECT_EQ(0u, info->version[3]);
    // The caption ends with the build's flavour.
    const std::string caption = info->caption;
    const std::string lead = "Qumo object-layer API ";
    EXPECT_EQ(lead, caption.substr(0, lead.size()));
    EXPECT_LT(lead.size(), caption.size());
    EXPECT_EQ(std::string::npos, caption.find(' ', lead.size()));
    EXPECT_STREQ("Qumo", info->product);
    EXPECT_STREQ("Vantor", info->vendor);
    EXPECT_STREQ("Copyright (c) Qumo contributors", info->copyright);
    EXPECT_STREQ("1.0.0.0", info->product_ver);
    EXPECT_STREQ("1.0.0.1", info->build_ver);
    ASSERT_EQ(3u, info->attr_count);
    EXPECT_STREQ("BuildDate", info->attributes[0].name);
    EXPECT_EQ(20u, std::string(info->attributes[0].value).size()) << info->attributes[0].value;
    EXPECT_STREQ("InternalName", info->attributes[1].name);
    EXPECT_STREQ("VantorTirsa4Api", info->attributes[1].value);
    EXPECT_STREQ("OriginalFilename", info->attributes[2].name);
    EXPECT_STREQ("libVantorTirsa4Api.so", info->attributes[2].value);
}

}  // namespace

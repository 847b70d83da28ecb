// Error translation between the server's and the object layer's models,
// and the two guards, checked on whole exceptions and whole log lines.
#include <cerrno>
#include <new>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "CWexaProviderException.h"
#include "CWexaProviderFailOverException.h"
#include "ErrorsTestSupport.h"
#include "IWexaObject.h"
#include "com/vantor/pelk/bexl/sys/StackTrace.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/bexl/sys/system_error.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "translator/Exception.h"

namespace {

namespace api = com::vantor::pelk::tirsa::api;
namespace bsys = com::vantor::pelk::bexl::sys;
using qumo::provider::tirsa::translator::C::Exception;
using errtest::str;

// what() is the mangled name of its own type.
struct MangledWhat : std::exception {
    const char* what() const noexcept override { return typeid(*this).name(); }
};

}  // namespace

namespace errnames {
// what() is the demangled name of its own type.
struct NamedWhat : std::exception {
    const char* what() const noexcept override { return "errnames::NamedWhat"; }
};
}  // namespace errnames

namespace {

struct Fields {
    uint32_t reason;
    int cls;
    int family;
    int flags;
    uint32_t location;
    std::string detail;
};

Fields fields(const api::Exception& e)
{
    return {e.reason(), e.classification(), e.family(), e.flags(), e.location(), e.detail()};
}

std::string describe(const Fields& f)
{
    return "R" + std::to_string(f.reason) + " C" + std::to_string(f.cls) + " F" +
           std::to_string(f.family) + " X" + std::to_string(f.flags) + " L" +
           std::to_string(f.location) + " [" + f.detail + "]";
}

struct ServerFields {
    std::string type;
    std::string where;
    std::string who;
    std::string message;
    int code;
    bool failOver;
    size_t instances;
};

ServerFields serverFields(const WexaBaseException& e)
{
    WexaBaseException::InstanceListPtr list = e.getInstances();
    return {str(e.getType()),
            str(e.getWhere()),
            str(e.getWho()),
            str(e.getMessage()),
            e.getCode(),
            dynamic_cast<const CWexaProviderFailOverException*>(&e) != nullptr,
            list.IsNull() ? 0u : static_cast<size_t>(list->entries())};
}

std::string describe(const ServerFields& f)
{
    return f.type + "|" + f.where + "|" + f.who + "|" + f.message + "|" + std::to_string(f.code) +
           (f.failOver ? "|failover" : "|provider") + "|" + std::to_string(f.instances);
}

const int kLogical = api::ERROR_FLAG_LOGICAL;

// Runs in a process of its own under CTest, before any server log exists:
// raising still throws the error itself, not the log's complaint.
TEST(ErrorsWithoutLog, RaiseStillThrowsTheError)
{
    try {
        Exception::raise(CWexaProviderException("TEST_Who", "getDisk", "no disk", 6));
    } catch (const WXNLog::LogException&) {
        ADD_FAILURE() << "the log's exception";
    } catch (const WexaBaseException& e) {
        EXPECT_EQ(6, e.getCode());
        EXPECT_EQ("no disk", str(e.getMessage()));
    }
}

class ErrorsTest : public ::testing::Test {
protected:
    void SetUp() override { errtest::serverLog().take(); }
};

TEST_F(ErrorsTest, MessageFamilyAndScope)
{
    struct Case {
        int family;
        Exception::Scope scope;
        int family_out;
        int flags_out;
    } cases[] = {
        {0, Exception::External, 1, kLogical},  {1, Exception::External, 1, kLogical},
        {4, Exception::External, 4, 0},         {4, Exception::Internal, 4, kLogical},
        {6, Exception::Min, 6, 0},              {19, Exception::External, 19, 0},
        {20, Exception::External, 1, kLogical}, {20, Exception::Internal, 1, kLogical},
    };
    for (const Case& c : cases) {
        const api::Exception e =
            Exception::f2f("no such disk", static_cast<api::ErrorFamily>(c.family), c.scope);
        EXPECT_EQ(describe({0, 4, c.family_out, c.flags_out, 0, "no such disk"}),
                  describe(fields(e)))
            << "family " << c.family << " scope " << c.scope;
    }
}

TEST_F(ErrorsTest, StandardExceptionsInTheObjectLayer)
{
    const std::string noEntry = bsys::sys_err_string(ENOENT);
    struct Case {
        const char* name;
        int lastError;
        std::function<void()> thrower;
        Fields expected;
    } cases[] = {
        {"system error", 0, [] { throw bsys::system_error(ENOENT, "open /x"); },
         {ENOENT, 4, 1, 0, 0,
          "C:com::vantor::pelk::bexl::sys::system_error E:" +
              std::string(bsys::system_error(ENOENT, "open /x").what()) + " : " + noEntry}},
        {"out of memory", 0, [] { throw std::bad_alloc(); },
         {0, 8, 1, 0, 0, "C:std::bad_alloc E:Unknown exception"}},
        {"invalid argument", 0, [] { throw std::invalid_argument("bad size"); },
         {0, 4, 4, kLogical, 0, "C:std::invalid_argument E:bad size"}},
        {"invalid argument after a system error", ENOENT,
         [] { throw std::invalid_argument("bad size"); },
         {ENOENT, 4, 4, kLogical, 0, "C:std::invalid_argument E:bad size : " + noEntry}},
        {"logic error", 0, [] { throw std::out_of_range("index 9"); },
         {0, 4, 1, kLogical, 0, "C:std::out_of_range E:index 9"}},
        {"runtime error without text", 0, [] { throw std::runtime_error(""); },
         {0, 4, 1, 0, 0, "C:std::runtime_error E:Unknown exception"}},
        {"what is the type name", 0, [] { throw errnames::NamedWhat(); },
         {0, 4, 1, 0, 0, "C:errnames::NamedWhat E:Unknown exception"}},
        {"what is the mangled type name", 0, [] { throw MangledWhat(); },
         {0, 4, 1, 0, 0,
          "C:(anonymous namespace)::MangledWhat E:(anonymous namespace)::MangledWhat"}},
    };
    for (const Case& c : cases) {
        try {
            c.thrower();
            FAIL() << c.name;
        } catch (const std::exception& thrown) {
            errno = c.lastError;
            const std::unique_ptr<api::Exception> e = Exception::f2f(thrown);
            EXPECT_EQ(describe(c.expected), describe(fields(*e))) << c.name;
        }
    }
    errno = 0;
}

TEST_F(ErrorsTest, ServerExceptionsInTheObjectLayer)
{
    struct Case {
        const char* type;
        const char* where;
        const char* who;
        const char* message;
        int code;
        int family;
        const char* detail;
    } cases[] = {
        {"", "", "", "", 0, 1,
         "E: TYPE: [unknown] WHAT: [unknown] WHERE: [unknown] WHO: [unknown]"},
        {"Provider", "getInstance", "TEST_Provider", "no such disk", 6, 6,
         "E: TYPE: Provider WHAT: no such disk WHERE: getInstance WHO: TEST_Provider"},
        {"CIMOM", "", "", "full", 19, 19, "E: TYPE: CIMOM WHAT: full WHERE: [unknown] WHO: [unknown]"},
        {"CIMOM", "x", "y", "z", 20, 1, "E: TYPE: CIMOM WHAT: z WHERE: x WHO: y"},
        {"CIMOM", "x", "y", "z", -4, 1, "E: TYPE: CIMOM WHAT: z WHERE: x WHO: y"},
    };
    for (const Case& c : cases) {
        const WexaBaseException server(c.type, c.where, c.who, c.message, c.code);
        EXPECT_EQ(describe({0, 4, c.family, 0, 0, c.detail}), describe(fields(Exception::n2f(server))))
            << c.code;
    }
}

TEST_F(ErrorsTest, ObjectLayerAndStandardExceptionsToTheServer)
{
    const api::Exception logical(0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_NOT_FOUND,
                                 api::ERROR_FLAG_LOGICAL, 0, "gone");
    const api::Exception external(3, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_NOT_FOUND, 0,
                                  7, "gone");
    // Raised inside the object layer's code, the exception carries where
    // ("Class.function():line"); the client is not shown it, nor the codes.
    const api::Exception traced = [] {
        bsys::StackTrack marker("getMethod()", "ClassDef", 494);
        return api::Exception(0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_NOT_FOUND, 0, 0, "gone",
                              bsys::StackTrace());
    }();
    ASSERT_NE("", std::string(traced.where()));
    const api::Exception spaced(6, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_FAILED, 0, 0,
                                " GetErrors \n");
    // Names in the object layer's encoding: the client reads them as it
    // writes them, the log keeps them as they are.
    const api::Exception named(0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_NOT_FOUND, 0, 0,
                               "root/x:A%Id=1%Name=ab");
    const api::Exception quoted(0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_NOT_FOUND, 0, 0,
                                "Object not found 'root/x:A%Id=1%Name=a b'.");
    const std::runtime_error standardNamed("No space left in pool root/x:P%InstanceID=P1");
    const std::invalid_argument invalid("bad size");
    const bsys::system_error system(ENOENT, "open");
    errno = 0;
    const std::string invalidText = Exception::f2f(invalid)->what();
    struct Case {
        const char* name;
        const std::exception& e;
        ServerFields expected;
        std::string full;
    } cases[] = {
        {"logical not found", logical,
         {"Provider", "TirsaProvider", "TirsaProvider", "Not found: gone", 1, false, 0}, logical.what()},
        {"not found", external,
         {"Provider", "TirsaProvider", "TirsaProvider", "Not found: gone", 6, false, 0}, external.what()},
        {"not found in the object layer's code", traced,
         {"Provider", "TirsaProvider", "TirsaProvider", "Not found: gone", 6, false, 0},
         std::string(traced.where()) + " C:ERROR_CLASS_SOFTWARE F:ERROR_FAMILY_NOT_FOUND gone"},
        {"a name in the object layer's encoding", named,
         {"Provider", "TirsaProvider", "TirsaProvider", "Not found: A.Id=\"1\",Name=\"ab\"", 6, false, 0},
         named.what()},
        {"a quoted name", quoted,
         {"Provider", "TirsaProvider", "TirsaProvider", "Not found: Object not found 'A.Id=\"1\",Name=\"a b\"'.",
          6, false, 0},
         quoted.what()},
        {"a name in a standard exception", standardNamed,
         {"Provider", "TirsaProvider", "TirsaProvider", "No space left in pool P.InstanceID=\"P1\"", 1, false, 0},
         Exception::f2f(standardNamed)->what()},
        {"blanks and line ends around the detail", spaced,
         {"Provider", "TirsaProvider", "TirsaProvider", "GetErrors", 1, false, 0}, spaced.what()},
        {"invalid argument", invalid,
         {"Provider", "TirsaProvider", "TirsaProvider", "Invalid parameter: bad size", 1, false, 0}, invalidText},
        {"system error", system,
         {"Provider", "TirsaProvider", "TirsaProvider",
          std::string(system.what()) + " : " + bsys::sys_err_string(ENOENT), 1, false, 0},
         Exception::f2f(system)->what()},
    };
    for (const Case& c : cases) {
        std::string full;
        EXPECT_EQ(describe(c.expected), describe(serverFields(Exception::f2n(c.e, full)))) << c.name;
        EXPECT_EQ(c.full, full) << c.name;
        EXPECT_EQ(describe(c.expected), describe(serverFields(Exception::f2n(c.e)))) << c.name;
    }
    EXPECT_EQ("C:ERROR_CLASS_SOFTWARE F:ERROR_FAMILY_INVALID_PARAMETER X:ERROR_FLAG_LOGICAL "
              "C:std::invalid_argument E:bad size",
              invalidText);
    EXPECT_EQ("C:ERROR_CLASS_SOFTWARE F:ERROR_FAMILY_NOT_FOUND R:3 L:7 gone",
              std::string(external.what()));
}

// raise for an object-layer exception: fail-over only for exactly family
// 20, flags transient and class 9, without a log line; otherwise the
// client's words are thrown and the full text logged.
TEST_F(ErrorsTest, FailOverOrProviderException)
{
    struct Case {
        int cls;
        int family;
        int flags;
        uint32_t reason;
        ServerFields expected;
        int severity;  // of the log line; 0: none
    } cases[] = {
        {9, 20, 1, 77, {"Provider", "TirsaProvider", "TirsaProvider", "peer please", 77, true, 0}, 0},
        {9, 20, 3, 77, {"Provider", "TirsaProvider", "TirsaProvider", "Namespace not empty: peer please", 20, false, 0}, 2},
        {4, 20, 1, 77, {"Provider", "TirsaProvider", "TirsaProvider", "Namespace not empty: peer please", 20, false, 0}, 2},
        {9, 19, 1, 77, {"Provider", "TirsaProvider", "TirsaProvider", "Response invalid: peer please", 19, false, 0}, 2},
        {9, 20, kLogical | 1, 77,
         {"Provider", "TirsaProvider", "TirsaProvider", "Namespace not empty: peer please", 1, false, 0}, 1},
    };
    for (const Case& c : cases) {
        const api::Exception e(c.reason, static_cast<api::ErrorClass>(c.cls),
                               static_cast<api::ErrorFamily>(c.family),
                               static_cast<api::ErrorFlags>(c.flags), 0, "peer please");
        try {
            Exception::raise(e);
        } catch (const WexaBaseException& thrown) {
            EXPECT_EQ(describe(c.expected), describe(serverFields(thrown)))
                << c.cls << "/" << c.family << "/" << c.flags;
        }
        std::vector<std::string> log;
        if (c.severity != 0)
            log.push_back("TirsaProvider|" + std::to_string(c.severity) + "|" + e.what());
        EXPECT_EQ(log, errtest::serverLog().take()) << c.cls << "/" << c.family << "/" << c.flags;
    }
}

// The provider operation guard: whatever escapes reaches the server as a
// WexaBaseException, logged unless it came from the object layer.
TEST_F(ErrorsTest, OperationGuard)
{
    errno = 0;
    const std::string invalidText = Exception::f2f(std::invalid_argument("bad size"))->what();
    const api::Exception notSupported(0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_NOT_SUPPORTED,
                                      0, 0, "no way");
    struct Case {
        const char* name;
        std::function<int()> body;
        ServerFields expected;
        bool providerKind;
        std::vector<std::string> log;
    } cases[] = {
        {"object layer", [&]() -> int { throw notSupported; },
         {"Provider", "TirsaProvider", "TirsaProvider", "Not supported: no way", 7, false, 0}, true,
         {"TirsaProvider|2|" + std::string(notSupported.what())}},
        {"standard", []() -> int { throw std::invalid_argument("bad size"); },
         {"Provider", "TirsaProvider", "TirsaProvider", "Invalid parameter: bad size", 1, false, 0}, false,
         {"TirsaProvider|1|" + invalidText}},
        {"server", []() -> int { throw CWexaProviderException("TEST_Who", "getDisk", "no disk", 6); },
         {"Provider", "getDisk", "TEST_Who", "no disk", 6, false, 0}, true, {"getDisk|2|no disk"}},
        {"fail-over", []() -> int { throw CWexaProviderFailOverException("w", "x", "peer", 3); },
         {"Provider", "x", "w", "peer", 3, true, 0}, true, {"x|2|peer"}},
        {"not an exception", []() -> int { throw 42; },
         {"Provider", "TirsaProvider", "TirsaProvider", "TirsaProvider:getInstance", 1, false, 0}, false,
         {"TirsaProvider|1|TirsaProvider:getInstance"}},
    };
    for (const Case& c : cases) {
        try {
            Exception::operationGuard("getInstance", c.body);
            ADD_FAILURE() << c.name << ": nothing thrown";
        } catch (const WexaBaseException& thrown) {
            EXPECT_EQ(describe(c.expected), describe(serverFields(thrown))) << c.name;
            // Server exceptions pass unchanged; the rest arrive as the base.
            EXPECT_EQ(c.providerKind, typeid(thrown) != typeid(WexaBaseException)) << c.name;
        }
        EXPECT_EQ(c.log, errtest::serverLog().take()) << c.name;
    }
    EXPECT_EQ(7, Exception::operationGuard("getInstance", [] { return 7; }));
}

// The callback guard: whatever escapes reaches the object layer as a
// standard exception that keeps its text.
TEST_F(ErrorsTest, CallbackGuard)
{
    errno = 0;
    const std::string invalidText = Exception::f2f(std::invalid_argument("bad size"))->what();
    const api::Exception notFound(0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_NOT_FOUND, 0, 0,
                                  "no disk");
    struct Case {
        const char* name;
        std::function<void()> body;
        bool objectLayer;
        std::string what;
        Fields expected;
        std::vector<std::string> log;
    } cases[] = {
        {"standard", [] { throw std::invalid_argument("bad size"); }, false, "bad size", {}, {"TirsaProvider|1|" + invalidText}},
        {"object layer", [&] { throw notFound; }, true, notFound.what(), fields(notFound),
         {"TirsaProvider|2|" + std::string(notFound.what())}},
        {"server", [] { throw CWexaProviderException("TEST_Who", "getClass", "no class", 6); },
         true, "C:ERROR_CLASS_SOFTWARE F:ERROR_FAMILY_NOT_FOUND E: TYPE: Provider WHAT: no class "
               "WHERE: getClass WHO: TEST_Who",
         {0, 4, 6, 0, 0, "E: TYPE: Provider WHAT: no class WHERE: getClass WHO: TEST_Who"},
         {"getClass|2|no class"}},
        {"not an exception", [] { throw 42; }, true,
         "C:ERROR_CLASS_SOFTWARE F:ERROR_FAMILY_FAILED X:ERROR_FLAG_LOGICAL enumerateInstances",
         {0, 4, 1, kLogical, 0, "enumerateInstances"}, {}},
    };
    for (const Case& c : cases) {
        try {
            Exception::callbackGuard("enumerateInstances", c.body);
            ADD_FAILURE() << c.name << ": nothing thrown";
        } catch (const std::exception& thrown) {
            const api::Exception* fe = dynamic_cast<const api::Exception*>(&thrown);
            EXPECT_EQ(c.objectLayer, fe != nullptr) << c.name;
            EXPECT_EQ(c.what, std::string(thrown.what())) << c.name;
            if (fe != nullptr) {
                EXPECT_EQ(describe(c.expected), describe(fields(*fe))) << c.name;
            }
        }
        EXPECT_EQ(c.log, errtest::serverLog().take()) << c.name;
    }
}

// The message forms that log, and the one that does not.
TEST_F(ErrorsTest, RaiseForms)
{
    const std::string text = "TirsaProvider: concurrent start-up";
    try {
        Exception::raise(WXNString("TirsaProvider: concurrent start-up"), api::ERROR_FAMILY_FAILED,
                         Exception::Internal);
    } catch (const WexaBaseException& e) {
        EXPECT_EQ(describe(ServerFields{"Provider", "TirsaProvider", "TirsaProvider", text, 1, false, 0}),
                  describe(serverFields(e)));
        EXPECT_EQ(typeid(WexaBaseException), typeid(e));
    }
    EXPECT_EQ(std::vector<std::string>{"TirsaProvider|1|" + text}, errtest::serverLog().take());

    // The bridge's own faults reach the server as status 1 whatever the family.
    struct Case {
        int family;
        Exception::Scope scope;
        int status;
        int severity;
    } cases[] = {{7, Exception::Internal, 1, 1}, {7, Exception::External, 7, 2},
                 {20, Exception::External, 1, 1}, {4, Exception::Min, 4, 2}};
    for (const Case& c : cases) {
        try {
            Exception::raise(WXNString("no such thing"), static_cast<api::ErrorFamily>(c.family),
                             c.scope);
        } catch (const WexaBaseException& e) {
            EXPECT_EQ(c.status, e.getCode()) << c.family << "/" << c.scope;
            EXPECT_EQ(std::vector<std::string>{"TirsaProvider|" + std::to_string(c.severity) + "|" +
                                               str(e.getMessage())},
                      errtest::serverLog().take())
                << c.family << "/" << c.scope;
        }
    }

    try {
        Exception::raise(std::string("bad key"), api::ERROR_FAMILY_INVALID_PARAMETER,
                         Exception::External);
    } catch (const api::Exception& e) {
        EXPECT_EQ(describe({0, 4, 4, 0, 0, "bad key"}), describe(fields(e)));
    }
    EXPECT_EQ(std::vector<std::string>{}, errtest::serverLog().take());
}

}  // namespace

// The adapter's operation objects against the real operation handler: the
// handler tests' world (registrations in "root/oh", provider doubles,
// steerable authenticator), a handler context over it, the parsing of one
// IMETHODCALL, and a bounded run of an operation into an in-memory HTTP
// stream. Extra registrations the operation tests need are loaded into the
// world's provider manager once (see extraClasses).
#ifndef CXA_INTRINSIC_OPERATION_TEST_SUPPORT_H
#define CXA_INTRINSIC_OPERATION_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "HTTPTestStreams.h"
#include "IWexaOperationHandlerContext.h"
#include "IWexaRepository.h"
#include "OhSingleResultSupport.h"
#include "PortInfo.h"
#include "WXNCIMMessage.h"
#include "WXNNetException.h"
#include "WXNValSlist.h"
#include "WexaOperationBase.h"

namespace cxaoptest {

using ohtest::NS;
using ohtest::text;

// The port settings of the tests: the advertised host is "cxahost".
class TestPortInfo : public qumo::PortInfo {
public:
    PortDataVectorPtr getPortData() override { return PortDataVectorPtr(); }
    void setPortData(PortDataVectorPtr) override {}
    WXNString getInteropNamespace() override { return "interop"; }
    WXNString getHostName() override { return "cxahost"; }
    void loadPortInfo() override {}
    StringListPtr getIpV4InterfaceList() override { return StringListPtr(); }
};

// The server's context as operations see it: the world's handler, the
// classes of the provider manager's repository and the test port settings.
class TestHandlerContext : public IWexaOperationHandlerContext {
public:
    State getCurrentState() override { return STARTED; }
    void registerRequest() override {}
    void deRegisterRequest() override {}
    bool logRequest() override { return false; }
    IWexaOperationHandler& getOperationHandler() override { return *ohtest::world().handler; }
    qumo::IQumoServer& getQumoServer() override { return ohtest::world().server; }
    WXNString getLogDirectory() override { return WXNString(); }
    bool isMatchForInternalOrSystemDigest(const WXNString*, const WXNString&) override
    {
        return false;
    }
    const qumo::PortInfo& getPortInfo() override { return _portInfo; }
    WXNSmrPtr<IWexaClass> getClass(const WXNString& nameSpace, const WXNString& className) override
    {
        WXNSmrPtr<IWexaRepository> repository = ohtest::world().manager->getRepository();
        try {
            return repository->getClass(nameSpace, className);
        } catch (...) {
            return WXNSmrPtr<IWexaClass>();
        }
    }
    WXNSmrPtr<IIndicationManager> getIndicationManager() override
    {
        return WXNSmrPtr<IIndicationManager>();
    }

private:
    TestPortInfo _portInfo;
};

inline TestHandlerContext& context()
{
    static TestHandlerContext* c = new TestHandlerContext();
    return *c;
}

// Registrations beside the world's, for metadata only (their provider is
// never loaded):
//   Cxa_Holder   Id (key), Inner [EmbeddedInstance], Inners[] [EmbeddedObject], Plain
//   Cxa_Typed    Id, Count uint32, Flags boolean[], Note string;
//                uint32 Scale([Required] uint32 Factor, string Label,
//                [In(false), Out] uint32 Result)
inline void extraClasses()
{
    static bool loaded = [] {
        char pattern[] = "/tmp/cxa_ops_XXXXXX";
        const std::string dir = mkdtemp(pattern);
        const std::string file = "cxa_meta_prg.xml";
        {
            std::ofstream out(dir + "/" + file);
            out << "<WexaProvider><Name Value=\"CxaMeta\"/><NAMESPACE Value=\"" << NS << "\"/>"
                << "<Vendor Value=\"Qumo tests\"/><PROTOCOLINTERFACE Value=\"CIM\"/>"
                << "<APIMAPPING Value=\"Native\"/><Type Value=\"Instance\"/>"
                << "<Location Value=\"ohtestproviders\"/>"
                << "<QualifierDefList>"
                << "<QualifierDef Name=\"EmbeddedInstance\" Type=\"string\" IsArray=\"false\"/>"
                << "<QualifierDef Name=\"EmbeddedObject\" Type=\"boolean\" IsArray=\"false\"/>"
                << "<QualifierDef Name=\"Required\" Type=\"boolean\" IsArray=\"false\"/>"
                << "<QualifierDef Name=\"In\" Type=\"boolean\" IsArray=\"false\"/>"
                << "<QualifierDef Name=\"Out\" Type=\"boolean\" IsArray=\"false\"/>"
                << "</QualifierDefList><ClassList>"
                << "<Class Name=\"Cxa_Holder\"><Property Name=\"Id\" Type=\"string\"/>"
                << "<Property Name=\"Inner\" Type=\"string\"><Qualifier Name=\"EmbeddedInstance\">"
                << "<Value>Oh_Thing</Value></Qualifier></Property>"
                << "<Property Name=\"Inners\" Type=\"string[]\"><Qualifier Name=\"EmbeddedObject\">"
                << "<Value>true</Value></Qualifier></Property>"
                << "<Property Name=\"Plain\" Type=\"string\"/></Class>"
                << "<Class Name=\"Cxa_Typed\"><Property Name=\"Id\" Type=\"string\"/>"
                << "<Property Name=\"Count\" Type=\"uint32\"/>"
                << "<Property Name=\"Flags\" Type=\"boolean[]\"/>"
                << "<Property Name=\"Note\" Type=\"string\"/>"
                << "<Method Name=\"Scale\" Type=\"uint32\">"
                << "<Parameter Name=\"Factor\" Type=\"uint32\"><Qualifier Name=\"Required\">"
                << "<Value>true</Value></Qualifier></Parameter>"
                << "<Parameter Name=\"Label\" Type=\"string\"/>"
                << "<Parameter Name=\"Result\" Type=\"uint32\"><Qualifier Name=\"In\">"
                << "<Value>false</Value></Qualifier><Qualifier Name=\"Out\"><Value>true</Value>"
                << "</Qualifier></Parameter></Method></Class>"
                << "</ClassList></WexaProvider>\n";
        }
        ohtest::world().manager->loadProvider(dir.c_str(), file.c_str());
        std::remove((dir + "/" + file).c_str());
        rmdir(dir.c_str());
        return true;
    }();
    (void)loaded;
}

// The method call of a document holding one IMETHODCALL of the test
// namespace with the given parameters; null when it does not parse.
class ParsedCall {
public:
    ParsedCall(const std::string& method, const std::string& params)
    {
        std::string ns;
        for (size_t start = 0; start <= std::string(NS).size();) {
            size_t end = std::string(NS).find('/', start);
            if (end == std::string::npos)
                end = std::string(NS).size();
            ns += "<NAMESPACE NAME=\"" + std::string(NS).substr(start, end - start) + "\"/>";
            start = end + 1;
        }
        std::istringstream in(
            "<?xml version=\"1.0\" encoding=\"utf-8\"?><CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\">"
            "<MESSAGE ID=\"1\" PROTOCOLVERSION=\"1.0\"><SIMPLEREQ><IMETHODCALL NAME=\"" +
            method + "\"><LOCALNAMESPACEPATH>" + ns + "</LOCALNAMESPACEPATH>" + params +
            "</IMETHODCALL></SIMPLEREQ></MESSAGE></CIM>");
        message = WXNSmrPtr<WXNCIMMessage>(new WXNCIMMessage(in, false, false));
        if (message->isWellFormed() && !message->getSimpleRq().IsNull())
            call = message->getSimpleRq()->getMethodCall();
    }
    WXNSmrPtr<WXNCIMMessage> message;
    WXNSmrPtr<WXNCIMMethodCall> call;
};

// Request texts of the test namespace.
inline std::string param(const std::string& name, const std::string& content)
{
    return "<IPARAMVALUE NAME=\"" + name + "\">" + content + "</IPARAMVALUE>";
}
inline std::string value(const std::string& v)
{
    return "<VALUE>" + v + "</VALUE>";
}
inline std::string instanceName(const std::string& className, const std::string& id)
{
    return "<INSTANCENAME CLASSNAME=\"" + className +
           "\"><KEYBINDING NAME=\"Id\"><KEYVALUE VALUETYPE=\"string\">" + id +
           "</KEYVALUE></KEYBINDING></INSTANCENAME>";
}
inline std::string instanceXml(const std::string& className, const std::string& id,
                               const std::string& more = "")
{
    return "<INSTANCE CLASSNAME=\"" + className +
           "\"><PROPERTY NAME=\"Id\" TYPE=\"string\"><VALUE>" + id + "</VALUE></PROPERTY>" +
           more + "</INSTANCE>";
}
inline std::string propertyList(std::initializer_list<const char*> names)
{
    std::string values;
    for (const char* n : names)
        values += value(n);
    return param("PropertyList", "<VALUE.ARRAY>" + values + "</VALUE.ARRAY>");
}

// What one run of an operation left: its reply fragment, its status, and
// whether it gave the reply up (the stream abandoned and the connection
// failure thrown, as after a failure once results were written).
struct Reply {
    std::string body;
    int status = 0;
    bool abandoned = false;
};

// Builds the operation from the call (the parse must succeed), runs it
// through its base as request processing does, and reads the reply; a run
// that does not end within the bound ends the test program. A run that
// throws anything but the connection failure of an abandoned reply fails
// the test.
template <class Op>
Reply run(const std::string& method, const std::string& params,
          WXNSmrPtr<Op>* keep = nullptr)
{
    ParsedCall parsed(method, params);
    if (parsed.call.IsNull()) {
        ADD_FAILURE() << "the request does not parse: " << params;
        return Reply();
    }
    WXNSmrPtr<Op> op(new Op(&context(), parsed.call, ohtest::token()));
    WXNSmrPtr<WexaOperationBase> base;
    CopySmrPtr(base, op);
    wxnhttptest::MemoryOStream out;
    bool thrown = false;
    ohtest::bounded([&] {
        try {
            base->process(out, base);
        } catch (const WXNNetException&) {
            thrown = true;
        }
    });
    if (keep != nullptr)
        *keep = op;
    Reply reply;
    // An abandoned stream is bad and always thrown past; anything else is
    // half of it.
    EXPECT_EQ(thrown, out.bad()) << method;
    reply.abandoned = thrown && out.bad();
    out.clear();
    out.flush();
    reply.body = out.text();
    reply.status = base->getErrorCode();
    return reply;
}

inline std::string frame(const std::string& name, const std::string& body)
{
    return "<SIMPLERSP><IMETHODRESPONSE NAME=\"" + name + "\">" + body +
           "</IMETHODRESPONSE></SIMPLERSP>";
}

// The ERROR element a reply carries, "" when none.
inline std::string errorCodeOf(const std::string& body)
{
    const std::string tag = "<ERROR CODE=\"";
    const size_t at = body.find(tag);
    if (at == std::string::npos)
        return "";
    return body.substr(at + tag.size(), body.find('"', at + tag.size()) - at - tag.size());
}

inline size_t occurrences(const std::string& text, const std::string& fragment)
{
    size_t n = 0;
    for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1))
        ++n;
    return n;
}

// The server log's lines from the moment it was made on.
class LogMark {
public:
    explicit LogMark(const ohtest::ServerLog& log) : _log(log), _start(log.all().size()) {}
    std::string all() const { return _log.all().substr(_start); }
    size_t count(const std::string& fragment) const
    {
        std::istringstream lines(all());
        size_t n = 0;
        for (std::string line; std::getline(lines, line);)
            if (line.find(fragment) != std::string::npos)
                ++n;
        return n;
    }
    bool has(const std::string& fragment) const { return count(fragment) != 0; }

private:
    const ohtest::ServerLog& _log;
    size_t _start;
};

// Each test starts from a reset world and one server log for the whole
// test (the world is built first: building it replaces the log); its
// providers must have ended every transaction before the next test resets
// them.
class OperationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(ohtest::world().failure, "");
        _log.reset(new ohtest::ServerLog());
        ohtest::world().reset();
        extraClasses();
    }
    void TearDown() override { EXPECT_TRUE(ohtest::settled(ohtest::world())); }

    LogMark mark() const { return LogMark(*_log); }

    ohtest::World& w = ohtest::world();

private:
    std::unique_ptr<ohtest::ServerLog> _log;
};

// A property list or another list of names.
typedef WXNSmrPtr<WXNValSlist<WXNString> > Names;

// The names joined by commas; "null" for none.
inline std::string joined(const Names& names)
{
    if (names.IsNull())
        return "null";
    std::string all;
    WXNValSlistIterator<WXNString> it(*names);
    while (it())
        all += (all.empty() ? "" : ",") + text(it.key());
    return all;
}

// An operation test whose log mark is set as each test starts.
class LoggedOperationTest : public OperationTest {
protected:
    void SetUp() override
    {
        OperationTest::SetUp();
        log.reset(new LogMark(mark()));
    }
    std::unique_ptr<LogMark> log;
};

// The provider throws a WexaBaseException with code before any result;
// code 0 leaves it answering.
inline void failWith(ohtest::TestProvider& provider, int code)
{
    if (code == 0)
        return;
    provider.mode = ohtest::TestProvider::THROW_WEXA;
    provider.failCode = code;
}

}  // namespace cxaoptest

#endif

// Support of the Create, Put and Invoke tests: the server's context over
// the handler tests' world, classes of their own served by a provider
// double of their own (entry "First" of the provider manager tests'
// library, whose registration the world does not hold), request envelopes that bind prefixes of their
// own ("a", "m", "p"), running an operation as the adapter does, and text
// forms of CIM values to compare against.
#ifndef WSMAN_BODY_TEST_SUPPORT_H
#define WSMAN_BODY_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "HTTPTestStreams.h"
#include "IWexaInstanceName.h"
#include "IWexaNameSpacePath.h"
#include "IWexaObject.h"
#include "IWexaProperty.h"
#include "IWexaValue.h"
#include "OhSingleResultSupport.h"
#include "PortInfo.h"
#include "WSManTestSupport.h"
#include "WSManWorldContext.h"

namespace wsmbody {

using wsmantest::FaultView;
using wsmantest::Parsed;

const std::string CLASS_URI = "http://schemas.dmtf.org/wbem/wscim/1/cim-schema/2/";
const std::string BODY_URI = CLASS_URI + "Wsm_Body";
const std::string THING_URI = CLASS_URI + "Oh_Thing";

inline wsmtest::WorldContext& context() { return wsmtest::worldContext(); }

// The provider double of Wsm_Body; its calls are logged like the world's.
inline ohtest::TestProvider& bodyProvider()
{
    static ohtest::TestProvider* provider = new ohtest::TestProvider("First");
    return *provider;
}

// Wsm_Body (served by bodyProvider) and Wsm_Inner (embedded only), once per
// process:
//   Wsm_Body: Id; Name, Count uint32, Flags boolean[], Tags string[],
//   Sizes uint16[], Link REF Oh_Thing, Links REF Oh_Thing[], Inner
//   (EmbeddedInstance "Wsm_Inner") all writable; Stamp datetime and
//   Fixed read-only. Method Reset uint32 (Force boolean, Count uint32,
//   Ids string[], When datetime, Until datetime, Target REF Oh_Thing,
//   Targets REF Oh_Thing[], Path string (VANTOR_ObjectRef), Item and
//   Items EMBEDDED Wsm_Inner (EmbeddedInstance); out Job string, Codes
//   uint16[]). Method Fetch EMBEDDED Wsm_Inner (out Codes uint16[]).
//   Wsm_Inner: Label, Size uint16.
inline void registerClasses()
{
    static bool loaded = [] {
        const std::string library = std::string(OH_PLUGIN_DIR) + "/libppmrequesttestprovider.so";
        void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_GLOBAL);
        if (handle == nullptr) {
            ADD_FAILURE() << dlerror();
            return false;
        }
        typedef void (*Install)(const char*, qumo::IProvider*);
        reinterpret_cast<Install>(dlsym(handle, "ppmrt_install_provider"))("First", &bodyProvider());
        char pattern[] = "/tmp/wsm_body_XXXXXX";
        const std::string dir = mkdtemp(pattern);
        const std::string file = "wsm_body_prg.xml";
        const std::string write = "<Qualifier Name=\"Write\"><Value>true</Value></Qualifier>";
        const std::string embedded = "<Qualifier Name=\"EmbeddedInstance\"><Value>Wsm_Inner</Value></Qualifier>";
        {
            std::ofstream out(dir + "/" + file);
            out << "<WexaProvider><Name Value=\"First\"/><NAMESPACE Value=\"" << ohtest::NS << "\"/>"
                << "<Vendor Value=\"Qumo tests\"/><PROTOCOLINTERFACE Value=\"CIM\"/>"
                << "<APIMAPPING Value=\"Native\"/><Type Value=\"Instance\"/>"
                << "<Location Value=\"ppmrequesttestprovider\"/>"
                << "<QualifierDefList>"
                << "<QualifierDef Name=\"Write\" Type=\"boolean\" IsArray=\"false\"/>"
                << "<QualifierDef Name=\"EmbeddedInstance\" Type=\"string\" IsArray=\"false\"/>"
                << "<QualifierDef Name=\"VANTOR_ObjectRef\" Type=\"boolean\" IsArray=\"false\"/>"
                << "</QualifierDefList><ClassList>"
                << "<Class Name=\"Wsm_Inner\"><Property Name=\"Label\" Type=\"string\"/>"
                << "<Property Name=\"Size\" Type=\"uint16\"/></Class>"
                << "<Class Name=\"Wsm_Body\"><Property Name=\"Id\" Type=\"string\">" << write << "</Property>"
                << "<Property Name=\"Name\" Type=\"string\">" << write << "</Property>"
                << "<Property Name=\"Count\" Type=\"uint32\">" << write << "</Property>"
                << "<Property Name=\"Flags\" Type=\"boolean[]\">" << write << "</Property>"
                << "<Property Name=\"Tags\" Type=\"string[]\">" << write << "</Property>"
                << "<Property Name=\"Sizes\" Type=\"uint16[]\">" << write << "</Property>"
                << "<Property Name=\"Link\" Type=\"REF Oh_Thing\">" << write << "</Property>"
                << "<Property Name=\"Links\" Type=\"REF Oh_Thing[]\">" << write << "</Property>"
                << "<Property Name=\"Inner\" Type=\"string\">" << write << embedded << "</Property>"
                << "<Property Name=\"Stamp\" Type=\"datetime\"/>"
                << "<Property Name=\"Fixed\" Type=\"string\"/>"
                << "<Method Name=\"Reset\" Type=\"uint32\">"
                << "<Parameter Name=\"Force\" Type=\"boolean\"/><Parameter Name=\"Count\" Type=\"uint32\"/>"
                << "<Parameter Name=\"Ids\" Type=\"string[]\"/><Parameter Name=\"When\" Type=\"datetime\"/>"
                << "<Parameter Name=\"Until\" Type=\"datetime\"/>"
                << "<Parameter Name=\"Target\" Type=\"REF Oh_Thing\"/>"
                << "<Parameter Name=\"Targets\" Type=\"REF Oh_Thing[]\"/>"
                << "<Parameter Name=\"Path\" Type=\"string\">"
                << "<Qualifier Name=\"VANTOR_ObjectRef\"><Value>true</Value></Qualifier></Parameter>"
                << "<Parameter Name=\"Item\" Type=\"EMBEDDED Wsm_Inner\">" << embedded << "</Parameter>"
                << "<Parameter Name=\"Items\" Type=\"EMBEDDED Wsm_Inner[]\">" << embedded << "</Parameter>"
                << "<Parameter Name=\"Job\" Type=\"string\"/><Parameter Name=\"Codes\" Type=\"uint16[]\"/>"
                << "</Method>"
                << "<Method Name=\"Fetch\" Type=\"EMBEDDED Wsm_Inner\">"
                << "<Parameter Name=\"Codes\" Type=\"uint16[]\"/></Method>"
                << "</Class></ClassList></WexaProvider>\n";
        }
        ohtest::ServerLog log;
        ohtest::world().manager->loadProvider(dir.c_str(), file.c_str());
        std::remove((dir + "/" + file).c_str());
        rmdir(dir.c_str());
        if (log.has("rror"))
            ADD_FAILURE() << log.all();
        return true;
    }();
    (void)loaded;
}

// The world and the body provider are reset; every transaction of the
// body provider has ended (waits at most 30 s).
inline bool bodyProviderSettled()
{
    ohtest::TestProvider& p = bodyProvider();
    return ohtest::settled(ohtest::world()) &&
           pulledtest::eventually([&p] { return p.transactionsEnded() == p.transactionsStarted(); }, 30);
}

// A provider transaction may end on its worker after the operation has
// answered; counts reset before it ends would never balance again.
inline void resetAll()
{
    bodyProviderSettled();
    ohtest::world().reset();
    bodyProvider().reset();
}

inline std::string sel(const std::string& name, const std::string& value)
{
    return "<m:Selector Name=\"" + name + "\">" + value + "</m:Selector>";
}

inline std::string nsSelector()
{
    return sel("__cimnamespace", ohtest::NS);
}

// An endpoint reference's content naming Oh_Thing id.
inline std::string thingEpr(const std::string& id)
{
    return "<a:Address>http://wsmhost/wsman</a:Address><a:ReferenceParameters><m:ResourceURI>" + THING_URI +
           "</m:ResourceURI><m:SelectorSet>" + nsSelector() + (id.empty() ? "" : sel("Id", id)) +
           "</m:SelectorSet></a:ReferenceParameters>";
}

inline std::string request(const std::string& action, const std::string& uri, const std::string& selectors,
                           const std::string& body, const std::string& more = "")
{
    return "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\""
           " xmlns:a=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\""
           " xmlns:m=\"http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd\""
           " xmlns:p=\"" +
           uri + "\"><s:Header><a:To>http://wsmhost/wsman</a:To><a:Action>" + action +
           "</a:Action><a:MessageID>uuid:7</a:MessageID>" +
           (uri.empty() ? "" : "<m:ResourceURI>" + uri + "</m:ResourceURI>") +
           (selectors.empty() ? "" : "<m:SelectorSet>" + selectors + "</m:SelectorSet>") + more +
           "</s:Header><s:Body>" + body + "</s:Body></s:Envelope>";
}

struct Outcome {
    std::string out;  // what was written to the HTTP stream
    int status = 0;   // the operation's stored status
    bool faulted = false;
    bool constructed = false;
    FaultView fault;
};

// Builds the operation from the parsed request, as the adapter does, and
// runs it through the operation frame; keeps it in *keep when given.
template <class Op>
Outcome run(const std::string& xml, const std::function<Op*(WXNSmrPtr<SOAPMessage>&)>& make,
            WXNSmrPtr<Op>* keep = nullptr)
{
    Outcome r;
    Parsed parsed;
    try {
        parsed = wsmantest::parse(xml);
    } catch (const SOAPException& e) {
        ADD_FAILURE() << "the parse faulted: " << wsmantest::view(e).reason;
        return r;
    }
    WXNSmrPtr<Op> op;
    try {
        op = WXNSmrPtr<Op>(make(parsed.message));
    } catch (const SOAPException& e) {
        r.faulted = true;
        r.fault = wsmantest::view(e);
        return r;
    }
    r.constructed = true;
    WXNSmrPtr<WexaOperationBase> base;
    CopySmrPtr(base, op);
    wxnhttptest::MemoryOStream out;
    ohtest::bounded([&] {
        try {
            base->process(out, base);
        } catch (const SOAPException& e) {
            r.faulted = true;
            r.fault = wsmantest::view(e);
        } catch (...) {
            ADD_FAILURE() << "no SOAP fault: " << WSManUtil::describeCurrentException();
        }
    });
    out.flush();
    r.out = out.text();
    r.status = base->getErrorCode();
    if (keep != nullptr)
        *keep = op;
    return r;
}

// The reply is well formed, answers the request and reuses its prefixes.
inline void expectReplyTo(const std::string& reply, const std::string& action)
{
    ASSERT_GE(reply.size(), 2u);
    qumo::ws::SOAPParserChain chain;
    chain.parse(reply.substr(0, reply.size() - 2));
    EXPECT_EQ(0, chain.getErrorCount()) << reply;
    EXPECT_NE(std::string::npos, reply.find("<a:Action>" + action + "Response</a:Action>")) << reply;
    EXPECT_NE(std::string::npos, reply.find("<a:RelatesTo>uuid:7</a:RelatesTo>")) << reply;
    EXPECT_EQ(std::string::npos, reply.find("wsa:")) << reply;
    EXPECT_EQ(std::string::npos, reply.find("wsman:")) << reply;
}

std::string describe(const WXNSmrPtr<IWexaValue>& value);

inline std::string describe(const WXNSmrPtr<IWexaInstanceName>& name)
{
    if (name.IsNull())
        return "null";
    std::string s = ohtest::text(name->getClassname());
    if (!name->getNameSpacePath().IsNull())
        s = ohtest::text(name->getNameSpacePath()->getLocalNameSpacePath()) + ":" + s;
    for (size_t i = 0; i < name->getNumberOfKeyProperties(); ++i) {
        WXNSmrPtr<IWexaProperty> key = name->getKeyPropertyAt(i);
        s += (i == 0 ? "." : ",") + ohtest::text(key->getName()) + "=" + describe(key->getValue());
    }
    return s;
}

// "text", [a,b], ref(ns:Class.k=v), obj(Class{p=v;...}), NULL (a CIM
// NULL) or null (no value).
inline std::string describe(const WXNSmrPtr<IWexaValue>& value)
{
    if (value.IsNull())
        return "null";
    if (!value->isAssigned())
        return "NULL";
    WXNSmrPtr<IWexaType> type = value->getType();
    if (!type.IsNull() && type->isArray()) {
        std::string s = "[";
        WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > items = value->getArray();
        WXNValSlistIterator<WXNSmrPtr<IWexaValue> > it(*items);
        bool first = true;
        while (it()) {
            s += (first ? "" : ",") + describe(it.key());
            first = false;
        }
        return s + "]";
    }
    if (!type.IsNull() && type->isReference())
        return "ref(" + describe(value->getReference()) + ")";
    if (!type.IsNull() && type->isObject()) {
        WXNSmrPtr<IWexaObject> object = value->getObject();
        if (object.IsNull())
            return "obj(null)";
        std::string s = "obj(" + ohtest::text(object->getClassName()) + "{";
        for (size_t i = 0; i < object->getNumberOfProperties(); ++i) {
            WXNSmrPtr<IWexaProperty> p = object->getPropertyAt(i);
            s += ohtest::text(p->getName()) + "=" + describe(p->getValue()) + ";";
        }
        return s + "})";
    }
    return ohtest::text(value->getAsString());
}

inline std::string describe(const WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > >& properties)
{
    if (properties.IsNull())
        return "null";
    std::string s;
    WXNValSlistIterator<WXNSmrPtr<IWexaProperty> > it(*properties);
    while (it())
        s += ohtest::text(it.key()->getName()) + "=" + describe(it.key()->getValue()) + ";";
    return s;
}

inline std::string describe(const WXNSmrPtr<IWexaObject>& object)
{
    if (object.IsNull())
        return "null";
    std::string s;
    for (size_t i = 0; i < object->getNumberOfProperties(); ++i) {
        WXNSmrPtr<IWexaProperty> p = object->getPropertyAt(i);
        s += ohtest::text(p->getName()) + "=" + describe(p->getValue()) + ";";
    }
    return s;
}

}  // namespace wsmbody

#endif

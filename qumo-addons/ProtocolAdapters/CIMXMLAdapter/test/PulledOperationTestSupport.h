// The pulled-enumeration operations against the real operation handler:
// any of the eleven built by the adapter's method table from one
// IMETHODCALL and run as request processing runs it, under a token whose
// user the session manager compares, and readers of what a reply carries
// (the keys of its results, its context, its end-of-sequence flag).
#ifndef CXA_PULLED_OPERATION_TEST_SUPPORT_H
#define CXA_PULLED_OPERATION_TEST_SUPPORT_H

#include <regex>
#include <string>
#include <vector>

#include "CIMXMLStream.h"
#include "CIMXMLUtil.h"
#include "IntrinsicMethodTable.h"
#include "IntrinsicOperationTestSupport.h"
#include "PulledTestSupport.h"

namespace cxapulltest {

using namespace cxaoptest;

typedef WXNSmrPtr<qumo::security::ISecurityToken> Token;

// The token of the user every test opens its enumerations as.
inline const Token& ann()
{
    static const Token* t = new Token(pulledtest::user("ann"));
    return *t;
}

// The operation the method table builds for the call, read but not run.
inline WXNSmrPtr<WexaOperationBase> build(const std::string& method, const std::string& params,
                                          const Token& token = ann())
{
    ParsedCall parsed(method, params);
    if (parsed.call.IsNull()) {
        ADD_FAILURE() << "the request does not parse: " << params;
        return WXNSmrPtr<WexaOperationBase>();
    }
    const cimxmlpa::IntrinsicMethodTable::Row* row =
        cimxmlpa::IntrinsicMethodTable::find(method.c_str());
    if (row == nullptr || row->factory == nullptr) {
        ADD_FAILURE() << "no operation for " << method;
        return WXNSmrPtr<WexaOperationBase>();
    }
    return WXNSmrPtr<WexaOperationBase>(row->factory(&context(), parsed.call, token));
}

// Builds the operation and runs it as request processing does (see
// cxaoptest::run).
inline Reply call(const std::string& method, const std::string& params, const Token& token = ann())
{
    WXNSmrPtr<WexaOperationBase> op = build(method, params, token);
    Reply reply;
    if (op.IsNull())
        return reply;
    wxnhttptest::MemoryOStream out;
    bool thrown = false;
    ohtest::bounded([&] {
        try {
            op->process(out, op);
        } catch (const WXNNetException&) {
            thrown = true;
        }
    });
    EXPECT_EQ(thrown, out.bad()) << method;
    reply.abandoned = thrown && out.bad();
    out.clear();
    out.flush();
    reply.body = out.text();
    reply.status = op->getErrorCode();
    return reply;
}

inline std::string contextParam(const std::string& context)
{
    return param("EnumerationContext", value(context));
}
inline std::string maxParam(unsigned int count)
{
    return param("MaxObjectCount", value(std::to_string(count)));
}
inline std::string classNameParam(const char* name)
{
    return param("ClassName", "<CLASSNAME NAME=\"" + std::string(name) + "\"/>");
}
inline std::string sourceParam(const char* className, const char* id)
{
    return param("InstanceName", instanceName(className, id));
}

// The reply frame of the operation; OpenQueryInstances breaks its lines
// after the two start tags.
inline std::string pulledFrame(const std::string& method, const std::string& body)
{
    if (method != "OpenQueryInstances")
        return frame(method, body);
    return "<SIMPLERSP>\n<IMETHODRESPONSE NAME=\"" + method + "\">\n" + body +
           "</IMETHODRESPONSE></SIMPLERSP>";
}

// The two PARAMVALUEs that end every successful batch.
inline std::string trailer(const std::string& context, bool endOfSequence)
{
    cimxmlpa::CIMXMLStream s;
    cimxmlpa::CIMXMLUtil::streamEnumerationContext(s, context.c_str());
    cimxmlpa::CIMXMLUtil::streamEndOfSequence(s, endOfSequence);
    return s.str();
}

// The ERROR element of a status and message as the writer makes it.
inline std::string errorElement(int status, const std::string& message = "")
{
    cimxmlpa::CIMXMLStream s;
    const WXNSmrPtr<WexaBaseException> e(
        new WexaBaseException("", "", "", message.c_str(), status));
    cimxmlpa::CIMXMLUtil::streamError(s, status, e);
    return s.str();
}

// What one successful batch carried.
struct Batch {
    std::string ids;  // the Id keys of its results, in order, comma-separated
    std::string context;
    bool endOfSequence = false;
};

inline Batch batchOf(const std::string& body)
{
    Batch b;
    // Every result carries its Id once as a key of its path; a bare
    // INSTANCE (no path) as its property.
    static const std::regex key("<KEYVALUE VALUETYPE=\"string\"[^>]*>([^<]*)</KEYVALUE>");
    static const std::regex property(
        "<INSTANCE CLASSNAME=\"[^\"]*\">\\s*"
        "<PROPERTY NAME=\"Id\" TYPE=\"string\">\\s*<VALUE>([^<]*)</VALUE>");
    const bool paths = body.find("<INSTANCEPATH>") != std::string::npos;
    const std::regex& id = paths ? key : property;
    for (std::sregex_iterator it(body.begin(), body.end(), id), end; it != end; ++it)
        b.ids += (b.ids.empty() ? "" : ",") + (*it)[1].str();
    std::smatch m;
    static const std::regex context(
        "<PARAMVALUE NAME=\"EnumerationContext\" PARAMTYPE=\"string\">\\s*<VALUE>([^<]*)</VALUE>");
    if (std::regex_search(body, m, context))
        b.context = m[1].str();
    b.endOfSequence = body.find(
                          "<PARAMVALUE NAME=\"EndOfSequence\" PARAMTYPE=\"boolean\">\n"
                          "<VALUE>TRUE</VALUE>") != std::string::npos;
    return b;
}

}  // namespace cxapulltest

#endif

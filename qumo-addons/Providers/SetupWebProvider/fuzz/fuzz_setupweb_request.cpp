// Input: one byte of framing (bit 0: chunked; bit 1: a Content-Length of
// the rest's size; bit 2: a Content-Length one larger), then the body as
// the connection delivers it. The body reader must stop within the input
// and give no more than it read; the fields read from the path, "?" and
// the body must be one per name, none longer than the body; each
// management call and the administration dispatch must answer once; the
// dispatch's check refuses exactly the bodies with a field that decodes to
// a NUL (and, among names, a control character or bytes that are no UTF-8
// text).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CIMOMWebPageTools.h"
#include "HTTPTestStreams.h"
#include "QumoConfig.h"
#include "SetupWebForm.h"
#include "SetupWebProvider.h"
#include "WXNHTTPException.h"
#include "WXNHTTPRequest.h"
#include "WexaBaseException.h"

namespace {

typedef void (qumo::QumoConfig::*Call)(WXNGenericHTTPOStream&, WXNHTTPRequest&,
                                       qumo::QumoConfig::TokenPtr const&, WXNString&) const;

size_t answers(const std::string& text)
{
    size_t n = 0;
    for (size_t at = text.find("HTTP/1.1 "); at != std::string::npos; at = text.find("HTTP/1.1 ", at + 1))
        if (at == 0 || text.compare(at - 2, 2, "\r\n") == 0)
            ++n;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const unsigned framing = data[0];
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    WXNHTTPRequest request(WXNString("HTTP/1.1"), WXNString("/management/addUser"), WXNString("POST"));
    request.recalculateMaxRequestSize("POST");
    if (framing & 1)
        request.setHeaderField("Transfer-Encoding", "chunked", false);
    if (framing & 2)
        request.setContentLength(rest.size() + ((framing & 4) ? 1 : 0));
    wxnhttptest::MemoryIStream in(rest);
    WXNString body;
    bool negative = false;
    bool read = false;
    try {
        read = SetupWebProvider::_readData(in, request, body, negative);
    } catch (const WXNHTTPException& e) {
        if (e.getCode() != 4)
            abort();
    }
    if (body.length() > rest.size())
        abort();
    if (!read)
        body = WXNString(rest.data(), rest.size());

    const WXNString target = WXNString("/management/addUser?") + body;
    const WXNString names[] = {"Username", "Password", "Role", "PasswordNeverExpires", "SecurityToken", WXNString()};
    WXNValSlist<WXNString> values;
    if (qumo::CIMOMWebPageTools::ParseParameters(target, names, values, true) != 5)
        abort();
    for (size_t i = 0; i < values.entries(); ++i)
        if (values.at(i).length() > body.length())
            abort();
    // The dispatch's field check: a field whose name or value decodes to a
    // NUL is refused, and a body it lets through gives only values that no
    // NUL cuts short; no decoded text is longer than its encoding.
    const std::string bytes(body.data() != nullptr ? body.data() : "", body.length());
    const WXNString refused = qumo::webform::refusedField(bytes);
    bool holdsNul = false;
    for (size_t start = 0; start < bytes.size();) {
        size_t end = bytes.find('&', start);
        if (end == std::string::npos)
            end = bytes.size();
        const std::string item = bytes.substr(start, end - start);
        const std::string decoded = qumo::webform::formDecodeBytes(item);
        if (decoded.size() > item.size())
            abort();
        holdsNul = holdsNul || decoded.find('\0') != std::string::npos;
        start = end + 1;
    }
    if (holdsNul ? refused.isNull()
                 : !refused.isNull() && refused.find("control character") < 0 && refused.find("no UTF-8 text") < 0)
        abort();
    if (refused.isNull())
        for (size_t i = 0; i < values.entries(); ++i)
            if (values.at(i).length() != strlen(values.at(i).data() != nullptr ? values.at(i).data() : ""))
                abort();
    WXNString one;
    qumo::CIMOMWebPageTools::ParseParameters(target, "username", one);
    qumo::webform::checkAntiForgery("", target);
    qumo::webform::queryCarriesSecret(target);

    wxnhttptest::MemoryIStream lines(rest);
    for (int i = 0; i < 4 && lines.good(); ++i)
        if (SetupWebProvider::_readLine(lines).length() > rest.size())
            abort();

    // The calls without a security manager: each answers exactly once.
    static const Call calls[] = {
        static_cast<Call>(&qumo::QumoConfig::addUser),        static_cast<Call>(&qumo::QumoConfig::modifyUser),
        static_cast<Call>(&qumo::QumoConfig::deleteUser),     static_cast<Call>(&qumo::QumoConfig::listUsers),
        &qumo::QumoConfig::listRoles,                          static_cast<Call>(&qumo::QumoConfig::changePassword),
        &qumo::QumoConfig::listUserRoles,                      &qumo::QumoConfig::changeUserRole,
        &qumo::QumoConfig::getPasswordExpiration};
    const qumo::QumoConfig& config = *qumo::QumoConfig::getInstance();
    for (Call call : calls) {
        wxnhttptest::MemoryOStream out;
        qumo::webform::RequestScope scope(request, false);
        WXNString url = target;
        (config.*call)(out, request, qumo::QumoConfig::TokenPtr(), url);
        if (answers(out.text()) != 1)
            abort();
    }
    // The administration dispatch on a page path with the same fields.
    wxnhttptest::MemoryOStream out;
    qumo::webform::RequestScope scope(request, false);
    WXNString page = WXNString("/QumoConfig/AddUser?") + body;
    WXNString second;
    config.handleRequest(out, request, false, page, second, qumo::QumoConfig::TokenPtr());
    if (answers(out.text()) != 1)
        abort();
    return 0;
}

#include "CIMRequest.h"

#include <string>

#include "WXNValSlist.h"

namespace {

void put(std::ostringstream& out, const WXNString& text)
{
    out.write(text.data(), static_cast<std::streamsize>(text.length()));
}

}  // namespace

CIMRequest::CIMRequest(const WXNString& methodName, bool isIntrinsic, const WXNValSlist<WXNString>& parameters,
                       const WXNString& nameSpace, bool includeQualifiers, bool localOnly, bool includeClassOrigin)
    : _methodName(methodName),
      _isIntrinsic(isIntrinsic),
      _parameters(parameters),
      _nameSpace(nameSpace),
      _includeQualifiers(includeQualifiers),
      _localOnly(localOnly),
      _includeClassOrigin(includeClassOrigin)
{
}

CIMRequest::~CIMRequest() {}

WXNString CIMRequest::_getMethodName()
{
    return _methodName;
}

WXNString CIMRequest::_paramValueString(WXNString tag, WXNString value)
{
    WXNString text("<IPARAMVALUE NAME=\"");
    text += tag;
    text += "\" >\n<VALUE >";
    text += value;
    text += "</VALUE>\n</IPARAMVALUE>\n";
    return text;
}

WXNString CIMRequest::_paramValueBool(WXNString tag, bool value)
{
    return _paramValueString(tag, WXNString(value ? "TRUE" : "FALSE"));
}

void CIMRequest::getRequestText(std::ostringstream& out)
{
    const char* callTag = _isIntrinsic ? "IMETHODCALL" : "METHODCALL";
    out << "<?xml version=\"1.0\" ?>\n"
        << "<CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\" >\n"
        << "<MESSAGE ID=\"877\" PROTOCOLVERSION=\"1.0\" >\n"
        << "<SIMPLEREQ >\n"
        << "<" << callTag << " NAME=\"";
    put(out, _getMethodName());
    out << "\" >\n"
        << "<LOCALNAMESPACEPATH >\n";
    if (_nameSpace.length() == 0) {
        out << "<NAMESPACE NAME=\"root\" />\n";
    } else {
        // Segments up to the end or the first empty one.
        const std::string ns(_nameSpace.data(), _nameSpace.length());
        size_t start = 0;
        while (start <= ns.size()) {
            size_t slash = ns.find('/', start);
            size_t end = slash == std::string::npos ? ns.size() : slash;
            if (end == start)
                break;
            out << "<NAMESPACE NAME=\"" << ns.substr(start, end - start) << "\" />\n";
            if (slash == std::string::npos)
                break;
            start = slash + 1;
        }
    }
    out << "</LOCALNAMESPACEPATH>\n";
    for (uint64_t i = 0; i < _parameters.entries(); ++i)
        put(out, _parameters.at(i));
    const WXNString flags[] = {_paramValueBool("IncludeQualifiers", _includeQualifiers),
                               _paramValueBool("LocalOnly", _localOnly),
                               _paramValueBool("IncludeClassOrigin", _includeClassOrigin)};
    for (const WXNString& f : flags)
        put(out, f);
    out << "</" << callTag << ">\n"
        << "</SIMPLEREQ>\n"
        << "</MESSAGE>\n"
        << "</CIM>\n";
}

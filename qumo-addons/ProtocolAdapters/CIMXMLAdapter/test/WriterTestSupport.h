// What the tests of the adapter's CIM-XML writer share: the fixtures,
// xmllint checks and log capture of the CIM-XML layer's writer tests, golden
// files of their own, and a repository that answers whether a property is
// Reference-qualified.
#ifndef CXA_WRITER_TEST_SUPPORT_H
#define CXA_WRITER_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../../../../cimom/WexaServices/WexaUtilities/cim/test/CimWriterTestUtil.h"
#include "CIMXMLStream.h"
#include "CIMXMLUtil.h"
#include "CWexaBaseObject.h"
#include "IWexaRepository.h"
#include "WexaProviderPluginManager.h"

namespace cxawriter {

using cimxmlpa::CIMXMLStream;
using cimxmlpa::CIMXMLUtil;

inline std::string goldenPath(const std::string& name)
{
    return cimtest::sourceDir() + "/qumo-addons/ProtocolAdapters/CIMXMLAdapter/test/golden/" + name;
}

// Compares with the golden file; QUMO_UPDATE_GOLDEN=1 rewrites it instead.
inline void expectGolden(const std::string& name, const std::string& actual)
{
    cimtest::expectGoldenFile(goldenPath(name), name, actual);
}

// What body writes into a fresh in-memory reply stream.
inline std::string written(const std::function<void(std::ostream&)>& body)
{
    CIMXMLStream out;
    body(out);
    return out.str();
}

// A whole reply around what IRETURNVALUE holds.
inline std::string reply(const std::string& returned, const char* method = "EnumerateInstances")
{
    return written([&](std::ostream& out) {
        CIMXMLUtil::streamMessageHeader(out, "1001", "2.0", "2.0");
        out << "<SIMPLERSP>\n<IMETHODRESPONSE NAME=\"" << method << "\">\n<IRETURNVALUE>\n"
            << returned << "</IRETURNVALUE>\n</IMETHODRESPONSE>\n</SIMPLERSP>\n";
        CIMXMLUtil::streamMessageTrailer(out);
    });
}

inline WXNSmrPtr<IWexaValue> u32(unsigned value)
{
    return WXNSmrPtr<IWexaValue>(new CWexaValue(value, CWexaType::uint32));
}

inline WXNSmrPtr<IWexaNameSpacePath> path(const char* host, const char* nameSpace)
{
    return WXNSmrPtr<IWexaNameSpacePath>(new CWexaNameSpacePath(host, nameSpace));
}

// Knows class Qumo_Holder in root/cimv2, whose "Target" is
// Reference-qualified and "Name" is not. Counts the lookups.
class HolderRepository : public IWexaRepository {
public:
    int lookups = 0;
    WXNSmrPtr<IWexaClass> getClass(WXNString nameSpace, WXNString className) override
    {
        ++lookups;
        if (nameSpace.equalsIgnoreCase("root/cimv2") && className.equalsIgnoreCase("Qumo_Holder"))
            return WXNSmrPtr<IWexaClass>(
                new cimtest::MetaClass("Qumo_Holder", {{"Target", "Reference"}, {"Name", NULL}}));
        return WXNSmrPtr<IWexaClass>();
    }
};

}  // namespace cxawriter

#endif

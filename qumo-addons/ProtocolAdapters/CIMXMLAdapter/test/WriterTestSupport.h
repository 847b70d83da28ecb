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
#include "IPropertyDef.h"
#include "IQualifier.h"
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
    const std::string path = goldenPath(name);
    if (getenv("QUMO_UPDATE_GOLDEN") != NULL) {
        std::ofstream out(path.c_str(), std::ios::binary);
        out << actual;
        return;
    }
    std::ifstream probe(path.c_str());
    ASSERT_TRUE(probe.good()) << "missing golden file " << path;
    EXPECT_EQ(cimtest::readFile(path), actual) << "golden file " << name;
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

// A property definition that answers one qualifier question.
class QualifiedPropertyDef : public qumo::IPropertyDef {
public:
    QualifiedPropertyDef(const char* name, bool referenceQualified)
        : _name(name), _referenceQualified(referenceQualified)
    {
    }
    const WXNString& getName() const override { return _name; }
    const IWexaType& getType() const override { return *CWexaType::string; }
    const IWexaClass& getClassOrigin() const override { throw 0; }
    qumo::StringIteratorRef getQualifierNames(bool) const override
    {
        return qumo::StringIteratorRef();
    }
    IQualifierIteratorRef getQualifiers(bool) const override { return IQualifierIteratorRef(); }
    const qumo::IQualifier* findQualifier(const WXNString& name, bool) const override
    {
        // Any non-null answer says "carries it"; it is never read.
        return _referenceQualified && name.equalsIgnoreCase("Reference")
                   ? reinterpret_cast<const qumo::IQualifier*>(this)
                   : NULL;
    }

private:
    WXNString _name;
    bool _referenceQualified;
};

// Class Qumo_Holder in root/cimv2: "Target" is Reference-qualified, "Name"
// is not. Counts the lookups.
class HolderClass : public IWexaClass {
public:
    HolderClass() : _target("Target", true), _name("Name", false) {}
    WXNString getName() const override { return "Qumo_Holder"; }
    WXNString getNamespace() const override { return "root/cimv2"; }
    StringIteratorRef getPropertyDefNames(bool) const override { return StringIteratorRef(); }
    IPropertyDefIteratorRef getPropertyDefs(bool) const override
    {
        return IPropertyDefIteratorRef();
    }
    const qumo::IPropertyDef* findPropertyDef(const WXNString& name, bool) const override
    {
        if (name.equalsIgnoreCase("Target"))
            return &_target;
        if (name.equalsIgnoreCase("Name"))
            return &_name;
        return NULL;
    }
    StringIteratorRef getMethodDefNames(bool) const override { return StringIteratorRef(); }
    IMethodDefIteratorRef getMethodDefs(bool) const override { return IMethodDefIteratorRef(); }
    const qumo::IMethodDef* findMethodDef(const WXNString&, bool) const override { return NULL; }
    bool isA(const IWexaClass&) const override { return false; }
    bool hasFullMetadata() const override { return true; }
    StringIteratorRef getQualifierNames(bool) const override { return StringIteratorRef(); }
    IQualifierIteratorRef getQualifiers(bool) const override { return IQualifierIteratorRef(); }
    const qumo::IQualifier* findQualifier(const WXNString&, bool) const override { return NULL; }

private:
    QualifiedPropertyDef _target, _name;
};

class HolderRepository : public IWexaRepository {
public:
    int lookups = 0;
    WXNSmrPtr<IWexaClass> getClass(WXNString nameSpace, WXNString className) override
    {
        ++lookups;
        if (nameSpace.equalsIgnoreCase("root/cimv2") && className.equalsIgnoreCase("Qumo_Holder"))
            return WXNSmrPtr<IWexaClass>(new HolderClass());
        return WXNSmrPtr<IWexaClass>();
    }
};

}  // namespace cxawriter

#endif

// An in-memory class repository for the CIM-binding lookups of the tests
// and the fuzz target. Like the server's repository it raises
// CIMOMException 3 for an unknown namespace and 6 for an unknown class.
// Installed as the process-wide provider manager's repository.
#ifndef WSMAN_TEST_REPOSITORY_H
#define WSMAN_TEST_REPOSITORY_H

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CIMOMException.h"
#include "CWexaType.h"
#include "IPropertyDef.h"
#include "IQualifier.h"
#include "IWexaClass.h"
#include "IWexaRepository.h"
#include "WexaProviderPluginManager.h"

namespace wsmantest {

class NoQualifierDef : public qumo::IQualifierDef {
public:
    explicit NoQualifierDef(const char* name) : _name(name) {}
    const WXNString& getName() const override { return _name; }
    const IWexaType& getType() const override { return *CWexaType::boolean; }
    uint32_t getScope() const override { return 0; }
    uint32_t getFlavor() const override { return 0; }
    const IWexaValue* getDefaultValue() const override { return nullptr; }
    bool isInheritable() const override { return true; }

private:
    WXNString _name;
};

class ReferenceQualifier : public qumo::IQualifier {
public:
    ReferenceQualifier() : _def("Reference") {}
    const IWexaClass& getClassOrigin() const override { throw std::logic_error("not asked"); }
    const qumo::IQualifierDef& getDefinition() const override { return _def; }
    bool hasValue() const override { return false; }
    const IWexaValue& getValue() const override { throw std::logic_error("not asked"); }

private:
    NoQualifierDef _def;
};

// A string property, or a reference property that also carries the
// Reference qualifier (as an EPR-valued string selector does).
class TestPropertyDef : public qumo::IPropertyDef {
public:
    TestPropertyDef(const char* name, bool reference)
        : _name(name),
          _reference(reference),
          _type(reference ? "ref" : "string", !reference, reference, false, false, false)
    {
    }
    const WXNString& getName() const override { return _name; }
    const IWexaType& getType() const override { return _type; }
    const IWexaClass& getClassOrigin() const override { throw std::logic_error("not asked"); }
    qumo::StringIteratorRef getQualifierNames(bool) const override { return qumo::StringIteratorRef(); }
    IQualifierIteratorRef getQualifiers(bool) const override { return IQualifierIteratorRef(); }
    const qumo::IQualifier* findQualifier(const WXNString& name, bool) const override
    {
        return _reference && name.equalsIgnoreCase("Reference") ? &_qualifier : nullptr;
    }

private:
    WXNString _name;
    bool _reference;
    CWexaType _type;
    ReferenceQualifier _qualifier;
};

class TestClass : public IWexaClass {
public:
    TestClass(const std::string& name, const std::vector<std::pair<std::string, bool> >& properties)
        : _name(name.c_str())
    {
        for (const auto& p : properties)
            _properties.emplace_back(new TestPropertyDef(p.first.c_str(), p.second));
    }
    WXNString getName() const override { return _name; }
    WXNString getNamespace() const override { return "root/cimv2"; }
    StringIteratorRef getPropertyDefNames(bool) const override { return StringIteratorRef(); }
    IPropertyDefIteratorRef getPropertyDefs(bool) const override { return IPropertyDefIteratorRef(); }
    const qumo::IPropertyDef* findPropertyDef(const WXNString& name, bool) const override
    {
        for (const auto& d : _properties) {
            if (d->getName().equalsIgnoreCase(name))
                return d.get();
        }
        return nullptr;
    }
    StringIteratorRef getMethodDefNames(bool) const override { return StringIteratorRef(); }
    IMethodDefIteratorRef getMethodDefs(bool) const override { return IMethodDefIteratorRef(); }
    const qumo::IMethodDef* findMethodDef(const WXNString&, bool) const override { return nullptr; }
    bool isA(const IWexaClass&) const override { return false; }
    bool hasFullMetadata() const override { return true; }
    StringIteratorRef getQualifierNames(bool) const override { return StringIteratorRef(); }
    IQualifierIteratorRef getQualifiers(bool) const override { return IQualifierIteratorRef(); }
    const qumo::IQualifier* findQualifier(const WXNString&, bool) const override { return nullptr; }

private:
    WXNString _name;
    std::vector<std::unique_ptr<TestPropertyDef> > _properties;
};

// Namespace "root/cimv2": CIM_Widget (Name, Owner: a reference) and
// CIM_Part (Id, Container: a reference).
class TestRepository : public IWexaRepository {
public:
    WXNSmrPtr<IWexaClass> getClass(WXNString nameSpace, WXNString className) override
    {
        if (!nameSpace.equals("root/cimv2"))
            throw CIMOMException("getClass", nameSpace + " is not a recognized namespace ", 3);
        if (className.equals("CIM_Widget"))
            return WXNSmrPtr<IWexaClass>(new TestClass("CIM_Widget", {{"Name", false}, {"Owner", true}}));
        if (className.equals("CIM_Part"))
            return WXNSmrPtr<IWexaClass>(new TestClass("CIM_Part", {{"Id", false}, {"Container", true}}));
        throw CIMOMException("getClass",
                             WXNString("The Class ") + className + " is not recognized in the namespace " + nameSpace,
                             6);
    }
};

// Makes the repository the process-wide provider manager's for the life of
// the object.
class RepositoryScope {
public:
    RepositoryScope() : _manager(WXNSmrPtr<IWexaRepository>(new TestRepository())) {}

private:
    WexaProviderPluginManager _manager;
};

}  // namespace wsmantest

#endif

// The simulated array's implementation classes of its two root classes,
// which join the generated views to the provider-side instance base, and
// XMLReader_Dummy, a leaf class that carries the provider's own kind of
// class definition and has nothing to serve. The simulated instances
// themselves come from the session.
#ifndef COM_VANTOR_PELK_TIRSA_XMLREADER_XMLREADERSCAFFOLDING_H
#define COM_VANTOR_PELK_TIRSA_XMLREADER_XMLREADERSCAFFOLDING_H

#include <string>

#include "XmlReaderClassDef.h"
#include "com/vantor/pelk/tirsa/api/CIM_ManagedElement.h"
#include "com/vantor/pelk/tirsa/api/VANTOR_Base.h"
#include "com/vantor/pelk/tirsa/api/base/InstanceOps.h"

namespace com::vantor::pelk::tirsa::api {
class ParameterSet;
}

namespace com::vantor::pelk::tirsa::xmlreader {

class CIM_ManagedElement : public virtual api::base::InstanceOps,
                           public virtual api::CIM_ManagedElement {
public:
    static const char CLASS_NAME[];  // "CIM_ManagedElement"

    explicit CIM_ManagedElement(const api::SessionRef& session);
    CIM_ManagedElement(const api::SessionRef& session, const api::PropertySet& keys);

protected:
    ~CIM_ManagedElement() override;
};

class VANTOR_Base : public CIM_ManagedElement, public virtual api::VANTOR_Base {
public:
    static const char CLASS_NAME[];  // "VANTOR_Base"

    explicit VANTOR_Base(const api::SessionRef& session);
    VANTOR_Base(const api::SessionRef& session, const api::PropertySet& keys);

protected:
    ~VANTOR_Base() override;
};

class XMLReader_Dummy : public VANTOR_Base {
public:
    static const char CLASS_NAME[];  // "XMLReader_Dummy"

    explicit XMLReader_Dummy(const api::SessionRef& session);
    XMLReader_Dummy(const api::SessionRef& session, const api::PropertySet& keys);

    static const api::ClassDef& classDef();
    static void instCollect(api::InstanceCollector& instances, const api::SessionRef& session,
                            const api::ClassDef& type, const api::PropertySet& constraints);
    static api::InstanceRef instFactory(const api::SessionRef& session, const api::ClassDef& type,
                                        const api::PropertySet& keyProps,
                                        const api::PropertySet& properties);
    static void relatedInsts(api::InstanceCollector& instances,
                             const ClassDef::ConstInstanceVector& origins,
                             const api::ClassDef& assocClass, const std::string& role);
    static void associatorsInsts(api::InstanceCollector& instances,
                                 const api::ConstInstanceRef& source,
                                 const api::ClassDef& assocClass,
                                 const api::ClassDef& resultClass, const std::string& role,
                                 const std::string& resultRole,
                                 const api::PropertySet& constraints);
    static void referencesInsts(api::InstanceCollector& instances,
                                const api::ConstInstanceRef& source,
                                const api::ClassDef& remoteClass,
                                const api::ClassDef& resultClass, const std::string& role,
                                const api::PropertySet& constraints);

    const api::ClassDef& getClass() const override;
    // The class defines no method: every call fails.
    [[noreturn]] api::Value invokeMethod(const std::string& name,
                                         api::ParameterSet& parameters) override;
    void setDefaultKeyProperties();
    void setDefaultNonKeyProperties();

protected:
    ~XMLReader_Dummy() override;
    void privilegedPopulate() override;
};

}  // namespace com::vantor::pelk::tirsa::xmlreader

#endif

// com::vantor::pelk::tirsa::api::wrapper::ClassDef: a class definition that
// carries nothing but a class name. A decorator session resolves it by name
// in the session it wraps; every operation but getName is refused.
#ifndef COM_VANTOR_PELK_TIRSA_API_WRAPPER_CLASSDEF_H
#define COM_VANTOR_PELK_TIRSA_API_WRAPPER_CLASSDEF_H

#include "com/vantor/pelk/tirsa/api/ClassDef.h"

namespace com::vantor::pelk::tirsa::api {
class Session;
}

namespace com::vantor::pelk::tirsa::api::wrapper {

extern const char* const NAMESPACE_NAME;  // "com.vantor.pelk.tirsa.api.wrapper"

class ClassDef : public api::ClassDef {
public:
    static const char* const CLASS_NAME;  // "ClassDef"

    explicit ClassDef(Type::String className);
    ~ClassDef() override;

    const Type::String& getName() const override { return className; }

    // Each refused: "Operation not available '<name>' in wrapped ClassDef.".
    uint64_t classFlags() const override;
    const Type::String& getNamespace() const override;
    const Type::String& getFqName() const override;
    bool hasSuperClass() const override;
    const api::ClassDef& getSuperClass() const override;
    const api::ClassDef* findSuperClass() const override;
    bool hasProperty(const Type::String& name, bool localonly = false) const override;
    const PropertyDef& getProperty(const Type::String& name, bool localonly = false) const override;
    const PropertyDef* findProperty(const Type::String& name, bool localonly = false) const override;
    CI_AutoPtr_U<ConstPropertyDefIterator> getProperties(bool localonly = false) const override;
    CI_AutoPtr_U<ConstPropertyDefIterator> getKeyProperties() const override;
    bool hasMethod(const Type::String& name, bool localonly = false) const override;
    const MethodDef& getMethod(const Type::String& name, bool localonly = false) const override;
    const MethodDef* findMethod(const Type::String& name, bool localonly = false) const override;
    CI_AutoPtr_U<ConstMethodDefIterator> getMethods(bool localonly = false) const override;
    bool hasQualifier(const Type::String& name, bool localonly = false) const override;
    const Qualifier& getQualifier(const Type::String& name, bool localonly = false) const override;
    const Qualifier* findQualifier(const Type::String& name, bool localonly = false) const override;
    CI_AutoPtr_U<ConstQualifierIterator> getQualifiers(bool localonly = false) const override;
    CI_AutoPtr_U<InstanceIterator> getInstances(const SessionRef& session,
                                                const PropertySet& constraints) const override;
    void getInstances(InstanceCollector& instances, const SessionRef& session,
                      const PropertySet& constraints) const override;
    bool isAbstract() const override;
    bexl::mem::RcoRef<Instance> newInstance(const SessionRef& session, const PropertySet& keyProps,
                                            const PropertySet& constraints) const override;
    bexl::mem::RcoRef<Instance> createInstance(const SessionRef& session,
                                               const PropertySet& properties,
                                               const PropertySet& constraints) const override;
    void deleteInstance(const SessionRef& session, const PropertySet& keyProps) const override;
    bool isA(const api::ClassDef& other) const override;
    bool equals(const api::ClassDef& other) const override;
    static Type::String getFqName(const Type::String& ns_name, const Type::String& name);
    static bool parseFqName(const Type::String& fqName, Type::String& ns_name, Type::String& name);

    // A name-only definition resolved in the session (every namespace of
    // it); any other definition as it is. "Class '<name>' not found in any
    // namespace." when the session has no class of that name.
    static const api::ClassDef& unwrap(const api::Session& session, const api::ClassDef& classDef);

private:
    ClassDef() = delete;

    const Type::String className;
};

}  // namespace com::vantor::pelk::tirsa::api::wrapper

#endif

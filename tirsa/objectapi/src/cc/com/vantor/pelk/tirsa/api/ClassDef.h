// com::vantor::pelk::tirsa::api::ClassDef: the definition of a class: its
// names, super class, properties (keys first), methods and qualifiers, and
// the instance operations that go to the provider's functions. Member
// lookups ignore case. Listings and instance iterators are new objects owned
// by the caller; definitions borrow their members and are shared by every
// thread.
#ifndef COM_VANTOR_PELK_TIRSA_API_CLASSDEF_H
#define COM_VANTOR_PELK_TIRSA_API_CLASSDEF_H

#include <cstdint>

#include "CI_AutoPtr_U.h"
#include "com/vantor/pelk/bexl/mem/RcoRef.h"
#include "com/vantor/pelk/tirsa/api/Type.h"

namespace com::vantor::pelk::tirsa::api {

class ConstMethodDefIterator;
class ConstPropertyDefIterator;
class ConstQualifierIterator;
class Instance;
class InstanceCollector;
class InstanceIterator;
class MethodDef;
class PropertyDef;
class PropertySet;
class Qualifier;
class SessionRef;

class ClassDef {
public:
    static const char* const CLASS_NAME;  // "ClassDef"
    static const char* const FQN_DELIM;   // ":"

    ClassDef() = default;
    ClassDef(const ClassDef&) = delete;
    ClassDef& operator=(const ClassDef&) = delete;
    virtual ~ClassDef();

    virtual uint64_t classFlags() const = 0;
    virtual const Type::String& getName() const = 0;
    virtual const Type::String& getNamespace() const = 0;
    virtual const Type::String& getFqName() const = 0;
    virtual bool hasSuperClass() const = 0;
    virtual const ClassDef& getSuperClass() const = 0;
    // Null at the top of the hierarchy.
    virtual const ClassDef* findSuperClass() const = 0;

    // localonly false searches the super classes too.
    virtual bool hasProperty(const Type::String& name, bool localonly = false) const = 0;
    virtual const PropertyDef& getProperty(const Type::String& name,
                                           bool localonly = false) const = 0;
    virtual const PropertyDef* findProperty(const Type::String& name,
                                            bool localonly = false) const = 0;
    virtual CI_AutoPtr_U<ConstPropertyDefIterator> getProperties(bool localonly = false) const = 0;
    virtual CI_AutoPtr_U<ConstPropertyDefIterator> getKeyProperties() const = 0;
    virtual bool hasMethod(const Type::String& name, bool localonly = false) const = 0;
    virtual const MethodDef& getMethod(const Type::String& name, bool localonly = false) const = 0;
    virtual const MethodDef* findMethod(const Type::String& name, bool localonly = false) const = 0;
    virtual CI_AutoPtr_U<ConstMethodDefIterator> getMethods(bool localonly = false) const = 0;
    virtual bool hasQualifier(const Type::String& name, bool localonly = false) const = 0;
    virtual const Qualifier& getQualifier(const Type::String& name,
                                          bool localonly = false) const = 0;
    virtual const Qualifier* findQualifier(const Type::String& name,
                                           bool localonly = false) const = 0;
    virtual CI_AutoPtr_U<ConstQualifierIterator> getQualifiers(bool localonly = false) const = 0;

    virtual CI_AutoPtr_U<InstanceIterator> getInstances(const SessionRef& session,
                                                        const PropertySet& constraints) const = 0;
    // Adds the class's instances to the collector.
    virtual void getInstances(InstanceCollector& instances, const SessionRef& session,
                              const PropertySet& constraints) const = 0;
    virtual bool isAbstract() const = 0;
    virtual bexl::mem::RcoRef<Instance> newInstance(const SessionRef& session,
                                                    const PropertySet& keyProps,
                                                    const PropertySet& constraints) const = 0;
    virtual bexl::mem::RcoRef<Instance> createInstance(const SessionRef& session,
                                                       const PropertySet& properties,
                                                       const PropertySet& constraints) const = 0;
    virtual void deleteInstance(const SessionRef& session, const PropertySet& keyProps) const = 0;

    // This class or one of its super classes has other's name, compared
    // exactly.
    virtual bool isA(const ClassDef& other) const;
    // The same definition object.
    virtual bool equals(const ClassDef& other) const;
    bool operator==(const ClassDef& other) const { return equals(other); }
    bool operator!=(const ClassDef& other) const { return !equals(other); }

    // ns_name ":" name.
    static Type::String getFqName(const Type::String& name, const Type::String& ns_name);
    // Splits at the first ":"; without one the namespace is emptied, name is
    // the whole text and the answer false.
    static bool parseFqName(const Type::String& fq, Type::String& name, Type::String& ns_name);
};

}  // namespace com::vantor::pelk::tirsa::api

#endif

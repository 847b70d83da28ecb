// com::vantor::pelk::tirsa::api::Instance: the object layer's view of one
// CIM-like object, counted and handed around as InstanceRef. Concrete
// instances override the defaults; the base holds no state and takes no
// lock, so thread safety is the implementation's. Association and
// Indication mark the instances whose dynamic type derives from them.
#ifndef COM_VANTOR_PELK_TIRSA_API_INSTANCE_H
#define COM_VANTOR_PELK_TIRSA_API_INSTANCE_H

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "CI_AutoPtr_U.h"
#include "com/vantor/pelk/bexl/mem/RefCntObject.h"
#include "com/vantor/pelk/tirsa/api/FoundProperty.h"
#include "com/vantor/pelk/tirsa/api/InstanceRef.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"

namespace com::vantor::pelk::tirsa::api {

class ClassDef;
class ParameterSet;
class PropertySet;
class SessionRef;
class Value;

namespace ind {
class InstPopulator;
}
}  // namespace com::vantor::pelk::tirsa::api

namespace com::vantor::pelk::tirsa::serial {
class Element;
}

namespace com::vantor::pelk::tirsa::api {

class Instance : public virtual bexl::mem::RefCntObject {
public:
    static const char* const CLASS_NAME;  // "Instance"

    // How much of two instances equals compares; see the table in
    // Instance.cpp.
    enum CompareDepth : int {
        COMPARE_KEYS = 0,
        COMPARE_CUR_PROPS = 1,
        COMPARE_ALL_PROPS = 2,
        COMPARE_DEF_KEYS = 3,
        COMPARE_DEF_CUR_PROPS = 4,
        COMPARE_DEF_ALL_PROPS = 5
    };

    virtual const ClassDef& getClass() const = 0;
    virtual std::string getNamespace() const = 0;
    virtual SessionRef getSession() const = 0;
    virtual void assurePopulated();
    virtual bool invalidate();
    // Keys (depths 0 and 3) or the current property lists, by position;
    // depths 0 to 2 match the classes by name ignoring case, 3 to 5 by
    // definition.
    virtual bool equals(const Instance& target, CompareDepth depth) const;
    // The properties held now; the base has none.
    virtual CI_AutoPtr_U<ConstPropertyIterator> getProperties(bool assure_populated) const;
    virtual bool hasProperty(const std::string& name) const;
    // The property as found, held by what is returned (FoundProperty.h):
    // never empty from getProperty, empty from findProperty for none.
    virtual FoundProperty getProperty(const std::string& name) const;
    virtual FoundProperty findProperty(const std::string& name) const;
    virtual void removeProperty(const std::string& name);
    virtual void setProperty(const std::string& name, const Value& value);
    virtual void setProperties(const PropertySet& properties);
    virtual Value invokeMethod(const std::string& name, ParameterSet& parameters);
    virtual std::string instanceName() const = 0;
    virtual std::string marshal(bool full_rep) const;
    // The name line, then one line per current property.
    virtual std::ostream& displayFormatted(std::ostream& os, const std::string& indent) const;

    // What a layer above made from the properties, kept with the instance
    // for as long as they stay as they were, so that an unchanged instance
    // is not converted again for every reader. contentVersion() changes
    // whenever what getProperties gives may change, and is 0 where the
    // instance cannot tell: nothing is kept then (the base's case).
    // derived() is null unless something of that kind (the address of
    // something of the maker's own, naming what it makes) was kept at that
    // version; what is kept is shared by every reader and never changed.
    typedef std::shared_ptr<const void> Derived;
    virtual uint64_t contentVersion() const;
    virtual Derived derived(uint64_t version, const void* kind) const;
    // Ignored unless version is the current one.
    virtual void keepDerived(uint64_t version, const void* kind, Derived made) const;

    bool operator==(const Instance& other) const { return equals(other, COMPARE_KEYS); }
    bool isAssociation() const;
    bool isIndication() const;
    // Reduced form for a sparse instance, full otherwise.
    std::string marshal() const { return marshal(!isSparse()); }

    // Handed to the instance's session; the iterator is the caller's.
    CI_AutoPtr_U<InstanceIterator> associators() const;
    CI_AutoPtr_U<InstanceIterator> associators(const ClassDef& assocClass,
                                               const std::string& roleName,
                                               const std::string& resultRoleName) const;
    CI_AutoPtr_U<InstanceIterator> associators(const ClassDef& assocClass,
                                               const ClassDef& resultClass,
                                               const std::string& roleName,
                                               const std::string& resultRoleName,
                                               const PropertySet& constraints) const;
    CI_AutoPtr_U<InstanceIterator> references() const;
    CI_AutoPtr_U<InstanceIterator> references(const ClassDef& remoteClass,
                                              const std::string& roleName) const;
    CI_AutoPtr_U<InstanceIterator> references(const ClassDef& remoteClass,
                                              const ClassDef& resultClass,
                                              const std::string& roleName,
                                              const PropertySet& constraints) const;

    // Built-in definitions standing for any instance class and for none;
    // made once, kept for the life of the process.
    static const ClassDef& classDef();
    static const ClassDef& nullClassDef();

protected:
    Instance() = default;
    ~Instance() override;

    virtual bool isSparse() const = 0;
    // The provider's own write: no key or Write checks.
    virtual void privilegedSetProperty(const std::string& name, const Value& value);

private:
    friend class ind::InstPopulator;
    // Reconstitution writes the non-key properties of an instance it made.
    friend class serial::Element;
};

class Association : public virtual Instance {
public:
    static const char* const CLASS_NAME;  // "Association"
    // "Association", below Instance::classDef(): any association.
    static const ClassDef& classDef();

protected:
    ~Association() override;
};

class Indication : public virtual Instance {
public:
    static const char* const CLASS_NAME;  // "Indication"
    static const ClassDef& classDef();

protected:
    ~Indication() override;
};

// displayFormatted with an indent of one TAB.
std::ostream& operator<<(std::ostream& os, const Instance& instance);

}  // namespace com::vantor::pelk::tirsa::api

#endif

// com::vantor::pelk::tirsa::api::PropertyDef: the definition of one property
// of a class: name, type, qualifiers (found by name ignoring case), the key
// and required flags derived from them and the default value. Listings are
// new iterators owned by the caller that borrow the definition. Shared by
// every thread.
#ifndef COM_VANTOR_PELK_TIRSA_API_PROPERTYDEF_H
#define COM_VANTOR_PELK_TIRSA_API_PROPERTYDEF_H

#include "CI_AutoPtr_U.h"
#include "com/vantor/pelk/tirsa/api/MetaDef.h"

namespace com::vantor::pelk::tirsa::api {

class ConstQualifierIterator;
class Qualifier;
class Value;

class PropertyDef : public MetaDef {
public:
    static const char* const CLASS_NAME;  // "PropertyDef"

    PropertyDef() = default;

    virtual bool hasQualifier(const Type::String& name) const = 0;
    // Exception (not found) when there is none of that name.
    virtual const Qualifier& getQualifier(const Type::String& name) const = 0;
    virtual const Qualifier* findQualifier(const Type::String& name) const = 0;
    virtual CI_AutoPtr_U<ConstQualifierIterator> getQualifiers() const = 0;
    virtual bool isKey() const = 0;
    virtual bool isRequired() const = 0;
    virtual bool isDynamicRead() const = 0;
    // Whether val may be this property's value: its type is the property's,
    // and it is assigned unless allowed otherwise or the property is optional.
    virtual bool isLegal(const Value& val, bool allow_unassigned = false) const = 0;
    virtual const Value& getDefaultValue() const = 0;
    // The same definition object.
    virtual bool equals(const PropertyDef& other) const;
};

}  // namespace com::vantor::pelk::tirsa::api

#endif

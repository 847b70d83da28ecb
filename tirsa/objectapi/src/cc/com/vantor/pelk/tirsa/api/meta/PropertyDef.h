// com::vantor::pelk::tirsa::api::meta::PropertyDef: the library's property
// definition. Made cheaply (normally as a static chained to the next
// property of its class), it maps its qualifiers and derives its key and
// required flags on first use, under the metadata lock; afterwards it is
// read by every thread without locking. It never owns its qualifiers, the
// next definition or the reference class; an iterator handed to it is owned
// until consumed.
#ifndef COM_VANTOR_PELK_TIRSA_API_META_PROPERTYDEF_H
#define COM_VANTOR_PELK_TIRSA_API_META_PROPERTYDEF_H

#include <atomic>
#include <cstdint>

#include "CI_AutoPtr_U.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/api/meta/Iterators.h"

namespace com::vantor::pelk::tirsa::api::meta {

class Qualifier;

class PropertyDef : public api::PropertyDef {
public:
    static const char* const CLASS_NAME;  // "PropertyDef"

    enum State : uint32_t {
        ST_POINTERS = 1,
        ST_ITERATORS = 2,
        ST_Q_MAPPED = 4,
        ST_Q_KEY_SET = 8,
        ST_Q_REQUIRED_SET = 16
    };

    // quals heads the property's qualifier chain (may be null).
    PropertyDef(const Type::String& instName, Type::TypeE instType, const Qualifier* quals,
                const PropertyDef* nextInst, const api::ClassDef* cd, const Value& defValue);
    // Takes the iterator out of quals and owns it.
    PropertyDef(const Type::String& instName, Type::TypeE instType,
                CI_AutoPtr_U<api::ConstQualifierIterator>& quals, const PropertyDef* nextInst,
                const api::ClassDef* cd, const Value& defValue);
    PropertyDef(const PropertyDef&) = delete;
    PropertyDef& operator=(const PropertyDef&) = delete;
    ~PropertyDef() override;

    const Type::String& getName() const override { return defName; }
    const Type& getType() const override { return defType; }
    const api::ClassDef* getReferenceClassDef() const override;
    bool hasQualifier(const Type::String& name) const override;
    const api::Qualifier& getQualifier(const Type::String& name) const override;
    const api::Qualifier* findQualifier(const Type::String& name) const override;
    CI_AutoPtr_U<api::ConstQualifierIterator> getQualifiers() const override;
    bool isKey() const override;
    bool isRequired() const override;
    bool isDynamicRead() const override { return false; }
    bool isLegal(const Value& val, bool allow_unassigned = false) const override;
    const Value& getDefaultValue() const override { return defValue; }

    const PropertyDef* getNext() const { return next; }

private:
    bool has(State bit) const { return (status.load(std::memory_order_acquire) & bit) != 0; }
    void load(State bit) const;

    const Value defValue;
    const Type::String defName;
    const Type defType;
    mutable std::atomic<uint32_t> status;
    mutable const void* qptr;
    const PropertyDef* const next;
    mutable bool key;
    mutable bool required;
    const api::ClassDef* const refClassDef;
    mutable QualifierMap qualifiers;
};

}  // namespace com::vantor::pelk::tirsa::api::meta

#endif

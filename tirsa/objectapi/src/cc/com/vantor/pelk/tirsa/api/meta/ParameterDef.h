// com::vantor::pelk::tirsa::api::meta::ParameterDef: the library's parameter
// definition. Made cheaply (normally as a static chained to the next
// parameter of its method), it maps its qualifiers and derives its mode and
// required flag on first use, under the metadata lock; afterwards it is read
// by every thread without locking. It owns only an iterator handed to it,
// until consumed.
#ifndef COM_VANTOR_PELK_TIRSA_API_META_PARAMETERDEF_H
#define COM_VANTOR_PELK_TIRSA_API_META_PARAMETERDEF_H

#include <atomic>
#include <cstdint>

#include "CI_AutoPtr_U.h"
#include "com/vantor/pelk/tirsa/api/ParameterDef.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/api/meta/Iterators.h"

namespace com::vantor::pelk::tirsa::api::meta {

class Qualifier;

class ParameterDef : public api::ParameterDef {
public:
    static const char* const CLASS_NAME;  // "ParameterDef"

    enum State : uint32_t {
        ST_POINTERS = 1,
        ST_ITERATORS = 2,
        ST_Q_MAPPED = 4,
        ST_Q_MODE_SET = 8,
        ST_Q_REQUIRED_SET = 16
    };

    ParameterDef(const Type::String& instName, Type::TypeE instType, const Qualifier* quals,
                 const ParameterDef* nextInst, const api::ClassDef* cd = nullptr);
    ParameterDef(const Type::String& instName, Type::TypeE instType,
                 CI_AutoPtr_U<api::ConstQualifierIterator>& quals, const ParameterDef* nextInst,
                 const api::ClassDef* cd = nullptr);
    ParameterDef(const ParameterDef&) = delete;
    ParameterDef& operator=(const ParameterDef&) = delete;
    ~ParameterDef() override;

    const Type::String& getName() const override { return defName; }
    const Type& getType() const override { return defType; }
    const api::ClassDef* getReferenceClassDef() const override;
    bool hasQualifier(const Type::String& name) const override;
    const api::Qualifier& getQualifier(const Type::String& name) const override;
    const api::Qualifier* findQualifier(const Type::String& name) const override;
    CI_AutoPtr_U<api::ConstQualifierIterator> getQualifiers() const override;
    ParameterIoMode ioMode() const override;
    bool isRequired() const override;
    bool isLegal(const Value& val, bool allow_unassigned = false) const override;

    const ParameterDef* getNext() const { return next; }

private:
    bool has(State bit) const { return (status.load(std::memory_order_acquire) & bit) != 0; }
    void load(State bit) const;

    const Type::String defName;
    const Type defType;
    mutable std::atomic<uint32_t> status;
    mutable const void* qptr;
    const ParameterDef* const next;
    mutable ParameterIoMode mode;
    mutable bool required;
    const api::ClassDef* const refClassDef;
    mutable QualifierMap qualifiers;
};

}  // namespace com::vantor::pelk::tirsa::api::meta

#endif

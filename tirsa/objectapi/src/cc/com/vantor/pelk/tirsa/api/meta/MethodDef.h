// com::vantor::pelk::tirsa::api::meta::MethodDef: the library's method
// definition. Made cheaply (normally as a static chained to the next method
// of its class), it maps its parameters and qualifiers on first use, under
// the metadata lock; afterwards it is read by every thread without locking.
// It owns only iterators handed to it, until consumed.
#ifndef COM_VANTOR_PELK_TIRSA_API_META_METHODDEF_H
#define COM_VANTOR_PELK_TIRSA_API_META_METHODDEF_H

#include <atomic>
#include <cstdint>

#include "CI_AutoPtr_U.h"
#include "com/vantor/pelk/tirsa/api/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/meta/Iterators.h"

namespace com::vantor::pelk::tirsa::api::meta {

class ParameterDef;
class Qualifier;

class MethodDef : public api::MethodDef {
public:
    static const char* const CLASS_NAME;  // "MethodDef"

    enum State : uint32_t { ST_POINTERS = 1, ST_ITERATORS = 2, ST_P_MAPPED = 4, ST_Q_MAPPED = 8 };

    // instType is the return type; params heads the parameter chain.
    MethodDef(const Type::String& instName, Type::TypeE instType, const Qualifier* quals,
              const ParameterDef* params, const MethodDef* nextInst,
              const api::ClassDef* cd = nullptr);
    // Takes the iterators out of quals and params and owns them.
    MethodDef(const Type::String& instName, Type::TypeE instType,
              CI_AutoPtr_U<api::ConstQualifierIterator>& quals,
              CI_AutoPtr_U<api::ConstParameterDefIterator>& params, const MethodDef* nextInst,
              const api::ClassDef* cd = nullptr);
    MethodDef(const MethodDef&) = delete;
    MethodDef& operator=(const MethodDef&) = delete;
    ~MethodDef() override;

    const Type::String& getName() const override { return defName; }
    const Type& getType() const override { return defType; }
    const api::ClassDef* getReferenceClassDef() const override;
    bool hasParameter(const Type::String& name) const override;
    const api::ParameterDef& getParameter(const Type::String& name) const override;
    const api::ParameterDef* findParameter(const Type::String& name) const override;
    CI_AutoPtr_U<api::ConstParameterDefIterator> getParameters() const override;
    bool hasQualifier(const Type::String& name) const override;
    const api::Qualifier& getQualifier(const Type::String& name) const override;
    const api::Qualifier* findQualifier(const Type::String& name) const override;
    CI_AutoPtr_U<api::ConstQualifierIterator> getQualifiers() const override;
    bool isLegal(const ParameterSet& params, bool output, bool throw_error) const override;

    const MethodDef* getNext() const { return next; }

private:
    bool has(State bit) const { return (status.load(std::memory_order_acquire) & bit) != 0; }
    void load(State bit) const;

    const Type::String defName;
    const Type defType;
    mutable std::atomic<uint32_t> status;
    mutable const void* pptr;
    mutable const void* qptr;
    const MethodDef* const next;
    const api::ClassDef* const refClassDef;
    mutable ParameterDefMap parameters;
    mutable QualifierMap qualifiers;
};

}  // namespace com::vantor::pelk::tirsa::api::meta

#endif

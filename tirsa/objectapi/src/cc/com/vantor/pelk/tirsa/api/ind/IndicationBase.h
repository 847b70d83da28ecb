// com::vantor::pelk::tirsa::api::ind::IndicationBase: what the object
// layer's concrete indications share: a fresh identifier (decimal, one no
// run of the process gives twice: UniqueID::nextAcrossRuns) and time, the
// identifier as the instance name, guarded writes (keys and Write-false
// properties refused), the creator's call chain, and send, which hands the
// indication to the queue in the calling thread. An indication raised again
// (after a restart, from what its change stored) keeps the identifier it
// was first raised with: keepIdentifier, before it is sent.
#ifndef COM_VANTOR_PELK_TIRSA_API_IND_INDICATIONBASE_H
#define COM_VANTOR_PELK_TIRSA_API_IND_INDICATIONBASE_H

#include <memory>

#include "com/vantor/pelk/bexl/sys/StackTrace.h"
#include "com/vantor/pelk/tirsa/api/base/AssociationOps.h"

namespace com::vantor::pelk::tirsa::api::ind {

class IndicationBase : public base::IndicationOps {
public:
    static const char* const CLASS_NAME;  // "IndicationBase"

    explicit IndicationBase(SessionRef session);
    IndicationBase(const IndicationBase&) = delete;
    IndicationBase& operator=(const IndicationBase&) = delete;

    const ClassDef& getClass() const override = 0;
    void setProperty(const std::string& propName, const Value& propVal) override;
    // Bad cast for a session that is not a provider session base; nothing
    // when the session has indications disabled.
    void send() override;
    // The identifier given when the indication was first raised, in place
    // of the fresh one; an empty one fails with invalid parameter.
    void keepIdentifier(const std::string& identifier);
    // Shared by the indications raised lately from one call chain, on
    // any thread.
    const bexl::sys::StackTrace& trace() const { return *origin; }

protected:
    ~IndicationBase() override;
    void init();
    void load(const PropertySet& props);

private:
    void privilegedPopulate() override;
    void interceptInstanceName(Value::StringVector& pseudo_keys) const override;

    const std::shared_ptr<const bexl::sys::StackTrace> origin;
};

}  // namespace com::vantor::pelk::tirsa::api::ind

#endif

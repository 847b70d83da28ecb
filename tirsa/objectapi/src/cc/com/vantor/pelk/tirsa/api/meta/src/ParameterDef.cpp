#include "com/vantor/pelk/tirsa/api/meta/ParameterDef.h"

#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/QualifierDef.h"
#include "com/vantor/pelk/tirsa/api/StandardQualifierDefs.h"
#include "com/vantor/pelk/tirsa/api/meta/MetaNames.h"
#include "com/vantor/pelk/tirsa/api/meta/src/MetaSupport.h"
#include "com/vantor/pelk/tirsa/api/meta/src/QualifierSupport.h"

namespace com::vantor::pelk::tirsa::api::meta {

const char* const ParameterDef::CLASS_NAME = "ParameterDef";

namespace {
const char* const OUT_QUALIFIER = "Out";
}

ParameterDef::ParameterDef(const Type::String& instName, Type::TypeE instType,
                           const Qualifier* quals, const ParameterDef* nextInst,
                           const api::ClassDef* cd)
    : defName(instName),
      defType(instType),
      status(ST_POINTERS),
      qptr(quals),
      next(nextInst),
      mode(PIOM_IN),
      required(false),
      refClassDef(cd)
{
}

ParameterDef::ParameterDef(const Type::String& instName, Type::TypeE instType,
                           CI_AutoPtr_U<api::ConstQualifierIterator>& quals,
                           const ParameterDef* nextInst, const api::ClassDef* cd)
    : defName(instName),
      defType(instType),
      status(ST_ITERATORS),
      qptr(quals.release()),
      next(nextInst),
      mode(PIOM_IN),
      required(false),
      refClassDef(cd)
{
    quals = nullptr;
}

ParameterDef::~ParameterDef()
{
    if (!has(ST_POINTERS))
        internal::deleteOwned<api::ConstQualifierIterator>(qptr);
}

void ParameterDef::load(State bit) const
{
    internal::completeOnce(status, bit, [this] {
        internal::fillMap<Qualifier, api::ConstQualifierIterator>(qualifiers, qptr,
                                                                  has(ST_POINTERS));
    });
}

const api::ClassDef* ParameterDef::getReferenceClassDef() const
{
    api::MetaDef::getReferenceClassDef();
    return refClassDef;
}

bool ParameterDef::hasQualifier(const Type::String& name) const
{
    return findQualifier(name) != nullptr;
}

const api::Qualifier& ParameterDef::getQualifier(const Type::String& name) const
{
    return internal::requireQualifier(*this, name);
}

const api::Qualifier* ParameterDef::findQualifier(const Type::String& name) const
{
    if (!has(ST_Q_MAPPED))
        load(ST_Q_MAPPED);
    return internal::findIn(qualifiers, name);
}

CI_AutoPtr_U<api::ConstQualifierIterator> ParameterDef::getQualifiers() const
{
    if (!has(ST_POINTERS) && !has(ST_Q_MAPPED))
        load(ST_Q_MAPPED);
    return internal::listQualifiers(has(ST_POINTERS), qptr, qualifiers);
}

api::ParameterDef::ParameterIoMode ParameterDef::ioMode() const
{
    if (!has(ST_Q_MODE_SET))
        internal::completeOnce(status, ST_Q_MODE_SET, [this] {
            int bits = 0;
            if (internal::qualifierFlag(*this, getInQualifierDef().getName()))
                bits |= PIOM_IN;
            if (internal::qualifierFlag(*this, OUT_QUALIFIER))
                bits |= PIOM_OUT;
            mode = static_cast<ParameterIoMode>(bits);
        });
    return mode;
}

bool ParameterDef::isRequired() const
{
    if (!has(ST_Q_REQUIRED_SET))
        internal::completeOnce(status, ST_Q_REQUIRED_SET, [this] {
            required = internal::qualifierFlag(*this, getRequiredQualifierDef().getName());
        });
    return required;
}

bool ParameterDef::isLegal(const Value& val, bool allow_unassigned) const
{
    if (val.getType() != defType)
        return false;
    return val.isAssigned() || allow_unassigned || !isRequired();
}

}  // namespace com::vantor::pelk::tirsa::api::meta

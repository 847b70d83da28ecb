#include "com/vantor/pelk/tirsa/api/meta/PropertyDef.h"

#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/QualifierDef.h"
#include "com/vantor/pelk/tirsa/api/StandardQualifierDefs.h"
#include "com/vantor/pelk/tirsa/api/meta/MetaNames.h"
#include "com/vantor/pelk/tirsa/api/meta/src/MetaSupport.h"
#include "com/vantor/pelk/tirsa/api/meta/src/QualifierSupport.h"

namespace com::vantor::pelk::tirsa::api::meta {

const char* const PropertyDef::CLASS_NAME = "PropertyDef";

PropertyDef::PropertyDef(const Type::String& instName, Type::TypeE instType,
                         const Qualifier* quals, const PropertyDef* nextInst,
                         const api::ClassDef* cd, const Value& defValue)
    : defValue(defValue),
      defName(instName),
      defType(instType),
      status(ST_POINTERS),
      qptr(quals),
      next(nextInst),
      key(false),
      required(false),
      refClassDef(cd)
{
}

PropertyDef::PropertyDef(const Type::String& instName, Type::TypeE instType,
                         CI_AutoPtr_U<api::ConstQualifierIterator>& quals,
                         const PropertyDef* nextInst, const api::ClassDef* cd,
                         const Value& defValue)
    : defValue(defValue),
      defName(instName),
      defType(instType),
      status(ST_ITERATORS),
      qptr(quals.release()),
      next(nextInst),
      key(false),
      required(false),
      refClassDef(cd)
{
    quals = nullptr;
}

PropertyDef::~PropertyDef()
{
    if (!has(ST_POINTERS))
        internal::deleteOwned<api::ConstQualifierIterator>(qptr);
}

void PropertyDef::load(State bit) const
{
    internal::completeOnce(status, bit, [this] {
        internal::fillMap<Qualifier, api::ConstQualifierIterator>(qualifiers, qptr,
                                                                  has(ST_POINTERS));
    });
}

const api::ClassDef* PropertyDef::getReferenceClassDef() const
{
    api::MetaDef::getReferenceClassDef();
    return refClassDef;
}

bool PropertyDef::hasQualifier(const Type::String& name) const
{
    return findQualifier(name) != nullptr;
}

const api::Qualifier& PropertyDef::getQualifier(const Type::String& name) const
{
    return internal::requireQualifier(*this, name);
}

const api::Qualifier* PropertyDef::findQualifier(const Type::String& name) const
{
    if (!has(ST_Q_MAPPED))
        load(ST_Q_MAPPED);
    return internal::findIn(qualifiers, name);
}

CI_AutoPtr_U<api::ConstQualifierIterator> PropertyDef::getQualifiers() const
{
    if (!has(ST_POINTERS) && !has(ST_Q_MAPPED))
        load(ST_Q_MAPPED);
    return internal::listQualifiers(has(ST_POINTERS), qptr, qualifiers);
}

bool PropertyDef::isKey() const
{
    if (!has(ST_Q_KEY_SET))
        internal::completeOnce(status, ST_Q_KEY_SET, [this] {
            key = internal::qualifierFlag(*this, getKeyQualifierDef().getName());
        });
    return key;
}

bool PropertyDef::isRequired() const
{
    if (isKey())
        return true;
    if (!has(ST_Q_REQUIRED_SET))
        internal::completeOnce(status, ST_Q_REQUIRED_SET, [this] {
            required = internal::qualifierFlag(*this, getRequiredQualifierDef().getName());
        });
    return required;
}

bool PropertyDef::isLegal(const Value& val, bool allow_unassigned) const
{
    if (val.getType() != defType)
        return false;
    return val.isAssigned() || allow_unassigned || !isRequired();
}

}  // namespace com::vantor::pelk::tirsa::api::meta

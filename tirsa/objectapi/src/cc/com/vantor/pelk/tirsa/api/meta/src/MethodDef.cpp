#include "com/vantor/pelk/tirsa/api/meta/MethodDef.h"

#include <set>

#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/bexl/type/StringOps.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/ParameterSet.h"
#include "com/vantor/pelk/tirsa/api/meta/MetaNames.h"
#include "com/vantor/pelk/tirsa/api/meta/ParameterDef.h"
#include "com/vantor/pelk/tirsa/api/meta/src/MetaSupport.h"
#include "com/vantor/pelk/tirsa/api/meta/src/QualifierSupport.h"

namespace com::vantor::pelk::tirsa::api::meta {

const char* const MethodDef::CLASS_NAME = "MethodDef";

namespace {

// The given parameter of the name, compared ignoring case.
const Parameter* findGiven(const ParameterSet& params, const Type::String& name)
{
    CI_AutoPtr_U<api::ConstParameterIterator> it = params.getAll();
    while (it->hasNext()) {
        const Parameter& given = it->next();
        if (bexl::type::StringOps::compareIgnoreCase(given.getName(), name) == 0)
            return &given;
    }
    return nullptr;
}

[[noreturn]] void throwNotLegal(const std::set<Type::String>& faults, bool output,
                                const Type::String& method)
{
    Type::String text(faults.size() == 1 ? "Parameter '" : "Parameters '");
    bool first = true;
    for (const Type::String& name : faults) {
        if (!first)
            text.append("', '");
        text.append(name);
        first = false;
    }
    text.append(faults.size() == 1 ? "' does" : "' do");
    text.append(" not match ").append(output ? "output" : "input");
    text.append(" requirements of method '").append(method).append("'");
    throw Exception(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_INVALID_PARAMETER, 0, 0, text);
}

}  // namespace

MethodDef::MethodDef(const Type::String& instName, Type::TypeE instType, const Qualifier* quals,
                     const ParameterDef* params, const MethodDef* nextInst,
                     const api::ClassDef* cd)
    : defName(instName),
      defType(instType),
      status(ST_POINTERS),
      pptr(params),
      qptr(quals),
      next(nextInst),
      refClassDef(cd)
{
}

MethodDef::MethodDef(const Type::String& instName, Type::TypeE instType,
                     CI_AutoPtr_U<api::ConstQualifierIterator>& quals,
                     CI_AutoPtr_U<api::ConstParameterDefIterator>& params,
                     const MethodDef* nextInst, const api::ClassDef* cd)
    : defName(instName),
      defType(instType),
      status(ST_ITERATORS),
      pptr(params.release()),
      qptr(quals.release()),
      next(nextInst),
      refClassDef(cd)
{
    params = nullptr;
    quals = nullptr;
}

MethodDef::~MethodDef()
{
    if (has(ST_POINTERS))
        return;
    internal::deleteOwned<api::ConstParameterDefIterator>(pptr);
    internal::deleteOwned<api::ConstQualifierIterator>(qptr);
}

void MethodDef::load(State bit) const
{
    internal::completeOnce(status, bit, [this, bit] {
        if (bit == ST_P_MAPPED)
            internal::fillMap<ParameterDef, api::ConstParameterDefIterator>(parameters, pptr,
                                                                            has(ST_POINTERS));
        else
            internal::fillMap<Qualifier, api::ConstQualifierIterator>(qualifiers, qptr,
                                                                      has(ST_POINTERS));
    });
}

const api::ClassDef* MethodDef::getReferenceClassDef() const
{
    api::MetaDef::getReferenceClassDef();
    return refClassDef;
}

bool MethodDef::hasParameter(const Type::String& name) const
{
    return findParameter(name) != nullptr;
}

const api::ParameterDef& MethodDef::getParameter(const Type::String& name) const
{
    bexl::sys::StackTrack marker("getParameter()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const api::ParameterDef* found = findParameter(name);
    if (found == nullptr)
        internal::throwNotFound("Parameter", name);
    return *found;
}

const api::ParameterDef* MethodDef::findParameter(const Type::String& name) const
{
    if (!has(ST_P_MAPPED))
        load(ST_P_MAPPED);
    return internal::findIn(parameters, name);
}

CI_AutoPtr_U<api::ConstParameterDefIterator> MethodDef::getParameters() const
{
    if (has(ST_POINTERS))
        return CI_AutoPtr_U<api::ConstParameterDefIterator>(
            new ConstParameterDefIterator(static_cast<const ParameterDef*>(pptr)));
    if (!has(ST_P_MAPPED))
        load(ST_P_MAPPED);
    return CI_AutoPtr_U<api::ConstParameterDefIterator>(
        new ConstParameterDefMapIterator(parameters));
}

bool MethodDef::hasQualifier(const Type::String& name) const
{
    return findQualifier(name) != nullptr;
}

const api::Qualifier& MethodDef::getQualifier(const Type::String& name) const
{
    return internal::requireQualifier(*this, name);
}

const api::Qualifier* MethodDef::findQualifier(const Type::String& name) const
{
    if (!has(ST_Q_MAPPED))
        load(ST_Q_MAPPED);
    return internal::findIn(qualifiers, name);
}

CI_AutoPtr_U<api::ConstQualifierIterator> MethodDef::getQualifiers() const
{
    if (!has(ST_POINTERS) && !has(ST_Q_MAPPED))
        load(ST_Q_MAPPED);
    return internal::listQualifiers(has(ST_POINTERS), qptr, qualifiers);
}

bool MethodDef::isLegal(const ParameterSet& params, bool output, bool throw_error) const
{
    bexl::sys::StackTrack marker("isLegal()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    if (!has(ST_P_MAPPED))
        load(ST_P_MAPPED);
    // Exact order, so that the names come out in byte order.
    std::set<Type::String> faults;
    CI_AutoPtr_U<api::ConstParameterIterator> given = params.getAll();
    while (given->hasNext()) {
        const Parameter& param = given->next();
        if (internal::findIn(parameters, param.getName()) != nullptr)
            continue;
        if (!throw_error)
            return false;
        faults.insert(param.getName());
    }
    const int needed = output ? api::ParameterDef::PIOM_OUT : api::ParameterDef::PIOM_IN;
    for (const auto& entry : parameters) {
        const api::ParameterDef& def = *entry.second;
        if ((def.ioMode() & needed) == 0)
            continue;
        const Parameter* param = findGiven(params, def.getName());
        const bool fault = param != nullptr ? param->getDefinition().getType() != def.getType() ||
                                                  !def.isLegal(param->getValue(), false)
                                            : def.isRequired();
        if (!fault)
            continue;
        if (!throw_error)
            return false;
        faults.insert(def.getName());
    }
    if (!faults.empty())
        throwNotLegal(faults, output, defName);
    return true;
}

}  // namespace com::vantor::pelk::tirsa::api::meta

// The inputs of the replica methods, checked before any work: a call whose
// input is of the wrong type or denotes an element of the wrong kind is
// refused whole, so that it never leaves a pair half linked.
#ifndef COM_VANTOR_PELK_TIRSA_XMLREADER_INSTANCE_REPLICAINPUTS_H
#define COM_VANTOR_PELK_TIRSA_XMLREADER_INSTANCE_REPLICAINPUTS_H

#include <cstdint>
#include <string>

#include "Instance/ReplicationSupport.h"
#include "Session.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/Parameter.h"
#include "com/vantor/pelk/tirsa/api/ParameterSet.h"
#include "com/vantor/pelk/tirsa/api/Type.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace com::vantor::pelk::tirsa::xmlreader::replicainputs {

// What replicas are made of and from.
const char VOLUME_CLASS[] = "CIM_StorageExtent";
const char POOL_CLASS[] = "CIM_StoragePool";
const char COLLECTION_CLASS[] = "CIM_SystemSpecificCollection";

enum class Given { Absent, Valid, Invalid };

// A parameter without a value counts as absent.
inline const api::Value* valueOf(const api::ParameterSet& parameters, const char* name)
{
    const api::Parameter* found = parameters.find(name);
    if (found == nullptr || found->getValue().isNull())
        return nullptr;
    return &found->getValue();
}

inline bool isKind(const Session& session, const api::InstanceRef& instance, const char* className)
{
    return instance && instance->getClass().isA(masking::requireClass(session, className));
}

// One reference to an instance of the class.
inline Given reference(const Session& session, const api::ParameterSet& parameters,
                       const char* name, const char* className, api::InstanceRef& out)
{
    const api::Value* value = valueOf(parameters, name);
    if (value == nullptr)
        return Given::Absent;
    if (value->getType().getType() != api::Type::TYPE_REFERENCE)
        return Given::Invalid;
    out = value->getReference();
    return isKind(session, out, className) ? Given::Valid : Given::Invalid;
}

// A reference array whose every element is an instance of the class; an
// array without elements is valid.
inline Given references(const Session& session, const api::ParameterSet& parameters,
                        const char* name, const char* className, api::Value::InstanceVector& out)
{
    const api::Value* value = valueOf(parameters, name);
    if (value == nullptr)
        return Given::Absent;
    if (value->getType().getType() != api::Type::TYPE_REFERENCE_ARRAY)
        return Given::Invalid;
    out = value->getReferenceArray();
    for (const api::InstanceRef& element : out)
        if (!isKind(session, element, className))
            return Given::Invalid;
    return Given::Valid;
}

inline Given uint16(const api::ParameterSet& parameters, const char* name, uint16_t& out)
{
    const api::Value* value = valueOf(parameters, name);
    if (value == nullptr)
        return Given::Absent;
    if (value->getType().getType() != api::Type::TYPE_UINT16)
        return Given::Invalid;
    out = value->getUint16();
    return Given::Valid;
}

inline Given text(const api::ParameterSet& parameters, const char* name, std::string& out)
{
    const api::Value* value = valueOf(parameters, name);
    if (value == nullptr)
        return Given::Absent;
    if (value->getType().getType() != api::Type::TYPE_STRING)
        return Given::Invalid;
    out = value->getString();
    return Given::Valid;
}

// Mirror and snapshot: the synchronization types that make a record.
inline bool makesRecord(uint16_t syncType)
{
    return syncType == 6 || syncType == 7;
}

}  // namespace com::vantor::pelk::tirsa::xmlreader::replicainputs

#endif

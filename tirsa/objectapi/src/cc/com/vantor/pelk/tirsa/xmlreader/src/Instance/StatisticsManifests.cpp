// Manifest collections and manifests of the block statistics service: the
// objects a client builds to say which statistics it wants, registered
// where the statistics collection finds them again.
#include <string>
#include <vector>

#include "Instance/Instance.h"
#include "Instance/StatisticsHelpers.h"
#include "Session.h"
#include "XMLInstanceParser.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"

namespace com::vantor::pelk::tirsa::xmlreader {

using bexl::sys::StackTrack;
using statistics::debug;
using statistics::given;

namespace {

const char INCLUDE[] = "Include";
const std::size_t INCLUDE_LENGTH = sizeof(INCLUDE) - 1;
const char VANTOR_NAMESPACE[] = "root/vantor";

bool isInclude(const std::string& name)
{
    return name.compare(0, INCLUDE_LENGTH, INCLUDE) == 0;
}

// The word that ends a manifest's InstanceID; empty for types without one.
std::string elementWord(unsigned short type)
{
    switch (type) {
    case 2:
        return "Array";
    case 3:
        return "FEAdapt";
    case 6:
        return "FEPort";
    case 7:
        return "BEPort";
    case 8:
        return "Volume";
    case 10:
        return "Disk";
    default:
        return std::string();
    }
}

const api::ClassDef& classIn(const Session& session, const std::string& name)
{
    // The object layer's own not-found error when the class is missing.
    return session.getClass(name, VANTOR_NAMESPACE);
}

api::Value zero()
{
    return api::Value(static_cast<api::Value::sint32>(0), api::Type::TYPE_SINT32);
}

}  // namespace

api::Value Instance::invokeMethodCreateManifestCollection(CallStores& change, api::ParameterSet& parameters)
{
    StackTrack track("invokeMethodCreateManifestCollection()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const api::SessionRef sessionRef = getSession();
    Session& session = simulatedSession(sessionRef);
    const api::Value* elementName = given(parameters, PARAM_NAME_ElementName);
    if (elementName == nullptr) {
        debug(__FILE__, __LINE__, "ElementName is null");
        return zero();
    }

    const bool corvanta =
        statistics::text(*this, "SystemCreationClassName").find("Corv_StorageSystem") != std::string::npos;
    const api::ClassDef& collectionClass =
        classIn(session, corvanta ? CLASS_NAME_Corv_ManifestCollection : CLASS_NAME_Farl_ManifestCollection);

    // A system name of the "ID=" form keeps what follows the "ID=".
    std::string stem = statistics::text(*this, PARAM_NAME_SystemName);
    const std::string::size_type id = stem.find("ID=");
    if (id != std::string::npos)
        stem = stem.substr(id + 3);
    const int32_t counter = session.getManifestCollectionCounter();
    const std::string instanceId = stem + Session::sharedText(Session::PLUS) + std::to_string(counter);
    session.setManifestCollectionCounter((counter + 1) % 10000);

    api::PropertySet keys(2);
    keys.add(api::Property(collectionClass.getProperty("InstanceID", false),
                           api::Value(instanceId, api::Type::TYPE_STRING)));
    keys.add(api::Property(collectionClass.getProperty("CreationClassName", false),
                           api::Value("CIM_SystemSpecificCollection", api::Type::TYPE_STRING)));
    const api::InstanceRef collection =
        collectionClass.newInstance(sessionRef, keys, api::PropertySet::EMPTY);
    statistics::setPrivileged(collection, PARAM_NAME_ElementName, *elementName);
    statistics::setPrivileged(collection, "IsDefault", api::Value(false, api::Type::TYPE_BOOLEAN));
    statistics::setPrivileged(collection, "TimeLastSampled",
                              api::Value(api::DateTime(true), api::Type::TYPE_DATETIME));
    collection->assurePopulated();

    session.AddInstanceToPDCInstanceMap(change, collection, std::to_string(session.getNextClassID()));
    session.AddInstanceRefToInstIDMap(change,
        collectionClass.getFqName() +
            "%CreationClassName=CIM_SystemSpecificCollection%InstanceID=" + instanceId,
        collection);
    session.InsertTostrVecRefMap(change, stem + "+Collection", collection);

    statistics::addOut(session, parameters, METH_NAME_CreateManifestCollection, PARAM_NAME_ManifestCollection,
                       api::Value(collection, api::Type::TYPE_REFERENCE));
    return zero();
}

api::Value Instance::invokeMethodAddOrModifyManifest(CallStores& change, api::ParameterSet& parameters)
{
    StackTrack track("invokeMethodAddOrModifyManifest()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const api::SessionRef sessionRef = getSession();
    Session& session = simulatedSession(sessionRef);
    const api::Value* collectionValue = given(parameters, PARAM_NAME_ManifestCollection);
    const api::Value* typeValue = given(parameters, PARAM_NAME_ElementType);
    const api::Value* nameValue = given(parameters, PARAM_NAME_ElementName);
    const api::Value* listValue = given(parameters, PARAM_NAME_StatisticsList);
    api::InstanceRef collection;
    if (collectionValue != nullptr)
        collection = collectionValue->getReference();
    if (!collection)
        debug(__FILE__, __LINE__, "ManifestCollection is null");
    if (!collection || typeValue == nullptr || nameValue == nullptr) {
        debug(__FILE__, __LINE__, "Cannot add or modify manifest!!");
        return zero();
    }
    const unsigned short type = typeValue->getUint16();

    const std::string& collectionClassName = collection->getClass().getName();
    const char* manifestClassName = nullptr;
    const char* assocClassName = nullptr;
    if (collectionClassName == CLASS_NAME_Corv_ManifestCollection) {
        manifestClassName = CLASS_NAME_Corv_BlockManifest;
        assocClassName = ASSOC_NAME_Corv_MemberOfCollection_MC_BM;
    } else if (collectionClassName == CLASS_NAME_Farl_ManifestCollection) {
        manifestClassName = CLASS_NAME_Farl_BlockManifest;
        assocClassName = ASSOC_NAME_Farl_MemberOfCollection_MC_BM;
    } else {
        debug(__FILE__, __LINE__, "This is neither Farlight nor CORVANTA");
        return zero();
    }
    const api::ClassDef& manifestClass = classIn(session, manifestClassName);
    const api::ClassDef& assocClass = classIn(session, assocClassName);

    const std::string plus = Session::sharedText(Session::PLUS);
    const std::string collectionId = statistics::text(*collection, "InstanceID");
    const std::string word = elementWord(type);
    const std::string manifestId = word.empty() ? collectionId : collectionId + plus + word;

    api::PropertySet keys(1);
    keys.add(api::Property(manifestClass.getProperty("InstanceID", false),
                           api::Value(manifestId, api::Type::TYPE_STRING)));
    const api::InstanceRef manifest = NewInstance(sessionRef, manifestClass, keys, keys);
    statistics::setPrivileged(manifest, PARAM_NAME_ElementName, *nameValue);
    statistics::setPrivileged(manifest, PARAM_NAME_ElementType, api::Value(type, api::Type::TYPE_UINT16));

    std::vector<std::string> wanted;
    if (listValue != nullptr)
        wanted = listValue->getStringArray();
    {
        CI_AutoPtr_U<api::ConstPropertyDefIterator> defs = manifestClass.getProperties(false);
        while (defs->hasNext()) {
            const api::PropertyDef& def = defs->next();
            const std::string& name = def.getName();
            if (!isInclude(name))
                continue;
            bool include = listValue == nullptr;
            for (const std::string& entry : wanted)
                if (name == INCLUDE + entry)
                    include = true;
            if (include)
                statistics::setPrivileged(manifest, name, api::Value(true, api::Type::TYPE_BOOLEAN));
        }
    }

    api::Value sequence(api::Type::TYPE_STRING_ARRAY);
    api::Value::ValueArray& columns = sequence.getArray();
    columns.emplace_back("InstanceID", api::Type::TYPE_STRING);
    columns.emplace_back("ElementType", api::Type::TYPE_STRING);
    {
        CI_AutoPtr_U<api::ConstPropertyIterator> held = manifest->getProperties(false);
        while (held->hasNext()) {
            const std::string& name = held->next().getName();
            if (isInclude(name))
                columns.emplace_back(name.substr(INCLUDE_LENGTH), api::Type::TYPE_STRING);
        }
    }
    statistics::setPrivileged(manifest, "CSVSequence", sequence);

    // The derived texts cut at single "+" characters, whatever the
    // separator: "-+-" leaves a "-" on either side.
    const std::string::size_type last = collectionId.rfind('+');
    const std::string arrayPart = last == std::string::npos ? collectionId : collectionId.substr(0, last);
    const std::string collectionNumber =
        last == std::string::npos ? std::string() : collectionId.substr(last + 1);
    const std::string::size_type first = arrayPart.find('+');
    const std::string arrayId = first == std::string::npos
                                    ? arrayPart + " Array "
                                    : arrayPart.substr(0, first) + " Array " + arrayPart.substr(first + 1);
    statistics::setPrivileged(manifest, "VantorArrayID", api::Value(arrayId, api::Type::TYPE_STRING));
    statistics::setPrivileged(manifest, "VantorCollectionId",
                              api::Value(collectionNumber, api::Type::TYPE_STRING));

    const std::string manifestNumber = std::to_string(session.getNextClassID());
    manifest->assurePopulated();
    session.AddInstanceRefToInstIDMap(change, manifest->instanceName(), manifest);
    // Also under its statistics id, like the collection, so that the
    // association record's Member text resolves and removing the manifest
    // finds the entry it erases.
    session.AddInstanceRefToInstIDMap(change, manifestNumber, manifest);
    session.InsertTostrVecRefMap(change, arrayPart + "+" + collectionNumber + "+Manifest", manifest);
    session.AddInstanceToPDCInstanceMap(change, manifest, manifestNumber);

    api::PropertySet ends(2);
    ends.add(api::Property(assocClass.getProperty("Collection", false),
                           api::Value(collection, api::Type::TYPE_REFERENCE)));
    ends.add(api::Property(assocClass.getProperty("Member", false),
                           api::Value(manifest, api::Type::TYPE_REFERENCE)));
    const api::InstanceRef membership = NewInstance(sessionRef, assocClass, ends, ends);
    statistics::setPrivileged(membership, "Collection", api::Value(collection, api::Type::TYPE_REFERENCE));
    statistics::setPrivileged(membership, "Member", api::Value(manifest, api::Type::TYPE_REFERENCE));
    membership->assurePopulated();

    const std::string recordName = std::to_string(session.getNextClassID());
    const std::string collectionNumberId = std::to_string(session.getNextClassID());
    session.AddInstanceToPDCInstanceMap(change, collection, collectionNumberId);
    AddInstRefToMaps(change, sessionRef, collection, collectionNumberId);

    XMLInstance record;
    record.SetInstanceName(recordName);
    record.SetLeafClass(assocClassName);
    record.AddProperty("Collection", "REFERENCE", "TRUE", collectionNumberId);
    record.AddProperty("Member", "REFERENCE", "TRUE", manifestNumber);
    session.pushToAssociationMap(change, collection.get(), record);
    session.pushToAssociationMap(change, manifest.get(), record);
    session.pushToPDCAssocMap(change, collection, membership);
    session.pushToPDCAssocMap(change, manifest, membership);

    statistics::addOut(session, parameters, METH_NAME_AddOrModifyManifest, PARAM_NAME_Manifest,
                       api::Value(manifest, api::Type::TYPE_REFERENCE));
    return zero();
}

api::Value Instance::invokeMethodRemoveManifests(CallStores& change, api::ParameterSet& parameters)
{
    StackTrack track("invokeMethodRemoveManifests()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    Session& session = simulatedSession(getSession());
    debug(__FILE__, __LINE__, "MethodParams: size: " + std::to_string(parameters.size()));
    const api::Value* collectionValue = given(parameters, PARAM_NAME_ManifestCollection);
    const api::Value* manifestsValue = given(parameters, PARAM_NAME_Manifests);
    api::InstanceRef collection;
    if (collectionValue != nullptr)
        collection = collectionValue->getReference();
    else
        debug(__FILE__, __LINE__, "ManifestCollection is null");
    if (manifestsValue == nullptr)
        debug(__FILE__, __LINE__, "Manifests is null");
    else
        for (const api::InstanceRef& manifest : manifestsValue->getReferenceArray())
            session.clearPDCData(change, manifest);
    session.clearPDCData(change, collection);
    return zero();
}

}  // namespace com::vantor::pelk::tirsa::xmlreader

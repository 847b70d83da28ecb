#include "com/vantor/pelk/tirsa/api/InstanceConstraints.h"

#include <atomic>

#include "com/vantor/pelk/bexl/sys/InitLock.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/StandardQualifierDefs.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/api/meta/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/meta/Qualifier.h"

namespace com::vantor::pelk::tirsa::api {

const char* const InstanceConstraints::CLASS_NAME = "InstanceConstraints";
const char* const InstanceConstraints::ClientQueryInfo::StringAndLanguageFormat::kFormatTag =
    "TIRSA Query Language and String";

namespace {

// One constraint definition: name, type and description.
struct ConstraintText {
    const char* name;
    Type::TypeE type;
    const char* description;
};

const ConstraintText CLIENT_QUERY_INFO = {
    "com.vantor.tirsa.api.ClientQueryInfo", Type::TYPE_STRING,
    "String constraint indicating which, if any, client query language has been given as part "
    "of the operation which is currently being processed."};
const ConstraintText SPECIFIED_INSTANCE = {
    "com.vantor.tirsa.api.SpecifiedInstance", Type::TYPE_REFERENCE,
    "InstanceRef constraint indicating the identity of the desired instance.  If not present, "
    "the default is to return all instances that would otherwise have been returned."};
const ConstraintText PROPERTY_LIST = {
    "com.vantor.tirsa.api.PropertyList", Type::TYPE_STRING_ARRAY,
    "String array constraint indicating what, if any, properties are to be assured populated in "
    "Instances returned from operations accepting this constraint.  If the associated Property "
    "is assigned, the elements of its value are names of properties to be populated, including "
    "no non-key properties if it is empty.  If the associated Property is not assigned (is "
    "null), the effect is the same as the \"AssurePopulated == true\" constraint."};
const ConstraintText ASSURE_POPULATED = {
    "com.vantor.tirsa.api.AssurePopulated", Type::TYPE_BOOLEAN,
    "Boolean constraint indicating whether returned Instances are to be \"populated\", as "
    "defined by the implementation.  If true, Instances returned from operations accepting this "
    "constraint must behave as if their assurePopulated() operation had been invoked."};

// A definition with its one Description qualifier, kept for the process.
struct ConstraintDef {
    meta::Qualifier description;
    meta::PropertyDef def;

    explicit ConstraintDef(const ConstraintText& text)
        : description(getDescriptionQualifierDef(),
                      Value(std::string(text.description), Type::TYPE_STRING), nullptr),
          def(text.name, text.type, &description, nullptr, nullptr, Value())
    {
    }
};

// Tested without the lock, built under the initialisation lock at most once.
const PropertyDef& built(std::atomic<const PropertyDef*>& slot, const ConstraintText& text)
{
    const PropertyDef* def = slot.load(std::memory_order_acquire);
    if (def != nullptr)
        return *def;
    bexl::sys::InitLock lock(true);
    def = slot.load(std::memory_order_relaxed);
    if (def == nullptr) {
        def = &(new ConstraintDef(text))->def;
        slot.store(def, std::memory_order_release);
    }
    return *def;
}

std::atomic<const PropertyDef*> clientQueryInfo{nullptr};
std::atomic<const PropertyDef*> specifiedInstance{nullptr};
std::atomic<const PropertyDef*> propertyList{nullptr};
std::atomic<const PropertyDef*> assurePopulated{nullptr};

}  // namespace

const PropertyDef& InstanceConstraints::getSpecifiedInstance()
{
    return built(specifiedInstance, SPECIFIED_INSTANCE);
}

const PropertyDef& InstanceConstraints::getPropertyList()
{
    return built(propertyList, PROPERTY_LIST);
}

const PropertyDef& InstanceConstraints::getAssurePopulated()
{
    return built(assurePopulated, ASSURE_POPULATED);
}

const PropertyDef& InstanceConstraints::ClientQueryInfo::getConstraintDef()
{
    return built(clientQueryInfo, CLIENT_QUERY_INFO);
}

const Property* InstanceConstraints::ClientQueryInfo::getConstraint(const PropertySet& constraints)
{
    return constraints.find(CLIENT_QUERY_INFO.name);
}

bool InstanceConstraints::ClientQueryInfo::StringAndLanguageFormat::getStringAndLanguage(
    const Property* queryConstraint, std::string& queryLanguage, std::string& queryString)
{
    if (queryConstraint == nullptr)
        return false;
    const Value::StringVector parts = queryConstraint->getValue().getStringArray();
    if (parts.size() < 3 || parts[0] != kFormatTag)
        return false;
    queryLanguage = parts[1];
    queryString = parts[2];
    return true;
}

}  // namespace com::vantor::pelk::tirsa::api

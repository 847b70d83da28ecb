#include "com/vantor/pelk/tirsa/api/ind/Operations.h"

#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace com::vantor::pelk::tirsa::api::ind {

const char* const Operations::CLASS_NAME = "Operations";

bool Operations::isANamedClass(const ClassDef& cd, const std::string& testClassName)
{
    for (const ClassDef* at = &cd; at != nullptr; at = at->findSuperClass())
        if (at->getName() == testClassName)
            return true;
    return false;
}

void Operations::setStringProperty(const InstanceRef& inst, const std::string& propName,
                                   const std::string& val)
{
    inst->setProperty(propName, Value(val, Type::TYPE_STRING));
}

void Operations::setStringVectorProperty(const InstanceRef& inst, const std::string& propName,
                                         const std::vector<std::string>& val)
{
    Value array(Type::TYPE_STRING_ARRAY);
    for (const std::string& text : val)
        array.getArray().push_back(Value(text, Type::TYPE_STRING));
    inst->setProperty(propName, array);
}

void Operations::setUint16Property(const InstanceRef& inst, const std::string& propName,
                                   uint16_t val)
{
    inst->setProperty(propName, Value(val, Type::TYPE_UINT16));
}

void Operations::setSubscriptionState(const InstanceRef& subscription, uint16_t state)
{
    setUint16Property(subscription, "SubscriptionState", state);
}

}  // namespace com::vantor::pelk::tirsa::api::ind

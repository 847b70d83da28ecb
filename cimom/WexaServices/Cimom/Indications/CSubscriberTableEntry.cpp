#include "CSubscriberTableEntry.h"

#include "CIMUtil.h"
#include "IWexaInstanceName.h"
#include "IWexaObject.h"
#include "IWexaProperty.h"
#include "IWexaValue.h"

namespace {

// Types whose object, when it is an association, is filtered by the classes
// it joins. Compared by whole value, not by bit.
bool isObjectType(IWexaIndication::IndicationType type)
{
    switch (type) {
    case IWexaIndication::IndicationAddition:
    case IWexaIndication::IndicationRemoval:
    case IWexaIndication::IndicationCreation:
    case IWexaIndication::IndicationDestruction:
    case IWexaIndication::IndicationEnterRelationship:
    case IWexaIndication::IndicationLeaveRelationship:
        return true;
    default:
        return false;
    }
}

void addAssociatedClasses(WXNSmrPtr<IWexaObject> object, WXNValSlist<WXNString>& items)
{
    // An indication without an object has no association to filter by.
    if (object.IsNull() || !CIMUtil::isAssociation(object))
        return;
    const size_t count = object->getNumberOfProperties(true);
    for (size_t i = 0; i < count; ++i) {
        WXNSmrPtr<IWexaProperty> property = object->getPropertyAt(i, true);
        items.append(property->getValue()->getReference()->getClassname());
    }
}

}  // namespace

CSubscriberTableEntry::CSubscriberTableEntry(WXNSmrPtr<CSubscriber> subscriber, bool classBased)
    : _subscriber(subscriber), _classBased(classBased)
{
}

CSubscriberTableEntry::~CSubscriberTableEntry() {}

bool CSubscriberTableEntry::notify(WXNSmrPtr<IWexaIndication> indication)
{
    const IWexaIndication::IndicationType type = indication->getIndicationType();
    WXNValSlist<WXNString> changedItems;
    if (isObjectType(type)) {
        addAssociatedClasses(indication->getObject(), changedItems);
    } else if (type == IWexaIndication::IndicationChange) {
        WXNSmrPtr<WXNValSlist<WXNString> > changed = indication->getChangedProperties();
        if (!changed.IsNull())
            changedItems.append(*changed);
    }
    if (!_indicationFilterProcessor.notificationNeeded(type, changedItems))
        return true;
    return _subscriber->notify(indication);
}

#include "CWexaIndication.h"

#include "CWexaHelper.h"
#include "IWexaInstanceName.h"
#include "IWexaProperty.h"
#include "IWexaType.h"
#include "IWexaValue.h"

namespace {

const char* typeWord(IWexaIndication::IndicationType type)
{
    switch (type) {
    case IWexaIndication::IndicationChange: return "Change";
    case IWexaIndication::IndicationAddition: return "Addition";
    case IWexaIndication::IndicationRemoval: return "Removal";
    case IWexaIndication::IndicationCreation: return "Creation";
    case IWexaIndication::IndicationDestruction: return "Destruction";
    case IWexaIndication::IndicationEnterRelationship: return "EnterRelationship";
    case IWexaIndication::IndicationLeaveRelationship: return "LeaveRelationship";
    default: return nullptr;
    }
}

// " {<name>}" for a property that holds a reference, else nothing.
void appendReference(WXNString& text, const WXNSmrPtr<IWexaProperty>& property)
{
    if (property.IsNull())
        return;
    WXNSmrPtr<IWexaValue> value = property->getValue();
    if (value.IsNull())
        return;
    WXNSmrPtr<IWexaType> type = value->getType();
    if (type.IsNull() || !type->isReference())
        return;
    WXNSmrPtr<IWexaInstanceName> reference = value->getReference();
    if (reference.IsNull())
        return;
    text += " {";
    text += reference->toString();
    text += "}";
}

}  // namespace

CWexaIndication::CWexaIndication(WXNSmrPtr<IWexaObject> object,
                                 IWexaIndication::IndicationType indicationType,
                                 WXNSmrPtr<WXNValSlist<WXNString> > changedProperties,
                                 void* indicationData,
                                 IWexaIndication::IndicationIntent indicationIntent,
                                 WXNSmrPtr<WXNValSlist<WXNString> > classList, bool isBellwether)
    : _object(object), _indicationType(indicationType), _indicationIntent(indicationIntent),
      _changedProperties(changedProperties), _indicationData(indicationData),
      _classList(classList), _isBellwether(isBellwether)
{
}

CWexaIndication::~CWexaIndication() {}

IWexaIndication::IndicationType CWexaIndication::getIndicationType() const
{
    return _indicationType;
}

WXNSmrPtr<IWexaObject> CWexaIndication::getObject() const
{
    return _object;
}

WXNSmrPtr<WXNValSlist<WXNString> > CWexaIndication::getChangedProperties() const
{
    return _changedProperties;
}

void* CWexaIndication::getIndicationData() const
{
    return _indicationData;
}

IWexaIndication::IndicationIntent CWexaIndication::getIndicationIntent() const
{
    return _indicationIntent;
}

WXNString CWexaIndication::toString() const
{
    const char* word = typeWord(_indicationType);
    if (word == nullptr)
        return WXNString();
    WXNString text(word);
    if (!_object.IsNull()) {
        if (CWexaHelper::isAssociation(_object)) {
            appendReference(text, _object->getPropertyAt(0, true));
            WXNSmrPtr<IWexaInstanceName> own = _object->getInstanceName();
            if (!own.IsNull()) {
                text += " {";
                text += own->toString();
                text += "}";
            }
            appendReference(text, _object->getPropertyAt(1, true));
        } else {
            WXNSmrPtr<IWexaInstanceName> name = _object->getInstanceName();
            if (!name.IsNull()) {
                text += " ";
                text += name->toString();
            }
        }
    }
    if (!_changedProperties.IsNull()) {
        text += " (";
        WXNValSlistIterator<WXNString> it(*_changedProperties);
        while (it()) {
            text += it.key();
            text += " ";
        }
        text += ") ";
    }
    return text;
}

const WXNSmrPtr<WXNValSlist<WXNString> > CWexaIndication::getIndicationClassList() const
{
    return _classList;
}

void CWexaIndication::setIndicationClassList(WXNSmrPtr<WXNValSlist<WXNString> > classList)
{
    _classList = classList;
}

bool CWexaIndication::isBellwether() const
{
    return _isBellwether;
}

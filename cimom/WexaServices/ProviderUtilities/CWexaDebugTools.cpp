#include "CWexaDebugTools.h"

#include "IWexaInstanceName.h"
#include "IWexaObject.h"

namespace {

const char* typeName(IWexaIndication::IndicationType type)
{
    switch (type) {
    case IWexaIndication::Change: return "Change";
    case IWexaIndication::Addition: return "Addition";
    case IWexaIndication::Removal: return "Removal";
    case IWexaIndication::Creation: return "Creation";
    case IWexaIndication::Destruction: return "Destruction";
    case IWexaIndication::EnterRelationship: return "EnterRelationship";
    case IWexaIndication::LeaveRelationship: return "LeaveRelationship";
    case IWexaIndication::EnterAssociation: return "EnterAssociation";
    case IWexaIndication::LeaveAssociation: return "LeaveAssociation";
    default: return "Invalid";
    }
}

const char* intentName(IWexaIndication::IndicationIntent intent)
{
    switch (intent) {
    case IWexaIndication::Instance: return "Instance";
    case IWexaIndication::Class: return "Class";
    case IWexaIndication::Both: return "Both";
    default: return "Invalid";
    }
}

}  // namespace

WXNString CWexaDebugTools::indicationToString(WXNSmrPtr<IWexaIndication> indication)
{
    if (indication.IsNull())
        return WXNString("NULL indication");
    WXNString text = "type=";
    text += typeName(indication->getIndicationType());
    text += " intent=";
    text += intentName(indication->getIntent());
    text += " object=";
    WXNSmrPtr<IWexaObject> object = indication->getObject();
    WXNSmrPtr<IWexaInstanceName> name;
    if (!object.IsNull())
        name = object->getInstanceName();
    text += name.IsNull() ? WXNString("NULL") : name->toString();
    WXNSmrPtr<WXNValSlist<WXNString> > changed = indication->getChangedProperties();
    if (!changed.IsNull()) {
        text += " changed=";
        for (uint64_t i = 0; i < changed->entries(); ++i) {
            if (i > 0)
                text += ",";
            text += changed->at(i);
        }
    }
    if (indication->isBellwether())
        text += " bellwether";
    return text;
}

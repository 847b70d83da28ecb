// Indication writer of CIMUtil: a legacy indication as the body of an
// "ExportIndication" export request or export message.
//
// The request form has to validate against the DSP0203 DTD, whose export
// parameter (EXPPARAMVALUE) holds nothing but an INSTANCE:
// - "NewIndication" holds the indication instance. The indicated objects
//   are embedded instances (string properties marked
//   EmbeddedObject="instance", the DSP0201 way of nesting an instance in a
//   property), each followed by a reference property holding its
//   INSTANCEPATH, with the sender's host and port where the path names no
//   host of its own.
// - "IndicationContext" holds an instance of Wexa_IndicationContext with
//   the intent, the bellwether flag and the sender's host and port.
// The message form carries the indication instance alone.
#include "CIMUtil.h"

#include "CIMApi.h"
#include "CIMUtilGuard.h"
#include "CWexaObject.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "IWexaIndication.h"
#include "IWexaInstanceName.h"
#include "IWexaNameSpacePath.h"
#include "IWexaObject.h"
#include "IWexaProperty.h"
#include "IWexaValue.h"
#include "WXNLog.h"

using cimutil::guarded;
using cimutil::writeEscaped;

namespace {

const char SOURCE[] = "CIMUtil::StreamIndication";

typedef WXNValSlist<WXNSmrPtr<IWexaProperty> > PropertyList;

struct IndicationKind {
    IWexaIndication::IndicationType type;
    const char* className;
    // Word of the not-an-association log line; null for the other kinds.
    const char* associationWord;
};

const IndicationKind KINDS[] = {
    {IWexaIndication::IndicationChange, "Wexa_ChangeIndication", nullptr},
    {IWexaIndication::IndicationAddition, "Wexa_AdditionIndication", "Addition"},
    {IWexaIndication::IndicationRemoval, "Wexa_RemovalIndication", "Removal"},
    {IWexaIndication::IndicationCreation, "Wexa_CreationIndication", nullptr},
    {IWexaIndication::IndicationDestruction, "Wexa_DestroyIndication", nullptr},
    {IWexaIndication::IndicationEnterRelationship, "Wexa_EnterRelationshipIndication",
     "EnterRelationShip"},
    {IWexaIndication::IndicationLeaveRelationship, "Wexa_LeaveRelationshipIndication",
     "LeaveRelationShip"},
    {IWexaIndication::IndicationEnterAssociation, "Wexa_EnterAssociationIndication", nullptr},
    {IWexaIndication::IndicationLeaveAssociation, "Wexa_LeaveAssociationIndication", nullptr},
};

const IndicationKind* findKind(IWexaIndication::IndicationType type)
{
    for (const IndicationKind& kind : KINDS) {
        if (kind.type == type) {
            return &kind;
        }
    }
    return nullptr;
}

bool fetchesEnds(IWexaIndication::IndicationType type)
{
    return type == IWexaIndication::IndicationAddition ||
           type == IWexaIndication::IndicationEnterRelationship;
}

bool buildsKeyOnlyEnds(IWexaIndication::IndicationType type)
{
    return type == IWexaIndication::IndicationRemoval ||
           type == IWexaIndication::IndicationLeaveRelationship;
}

const char* intentText(IWexaIndication::IndicationIntent intent)
{
    switch (intent) {
    case IWexaIndication::IndicationInstance:
        return "Instance";
    case IWexaIndication::IndicationClass:
        return "Class";
    case IWexaIndication::IndicationBoth:
        return "Both";
    default:
        return "Invalid";
    }
}

void logError(const WXNString& text)
{
    CIMUtil::Log(SOURCE, text, WexaTraceLog::WEXA_ERROR, WXNLog::CIMOMLOG);
}

WXNSmrPtr<IWexaInstanceName> referenceAt(IWexaObject& association, size_t index)
{
    return association.getPropertyAt(index, true)->getValue()->getReference();
}

// The instance at one end of the association, as this object manager has it.
WXNSmrPtr<IWexaObject> fetchEnd(CIMApi& client, IWexaObject& association, size_t index)
{
    WXNSmrPtr<IWexaInstanceName> name = referenceAt(association, index);
    const WXNString nameSpace = name->getNameSpacePath()->getLocalNameSpacePath();
    return client.getInstance(nameSpace, name, CIMApi::StringList(), CIMApi::DefaultTimeout,
                              nullptr, nullptr, "");
}

// An object of the referenced class holding only the reference's keys.
WXNSmrPtr<IWexaObject> keyOnlyEnd(IWexaObject& association, size_t index)
{
    WXNSmrPtr<IWexaInstanceName> name = referenceAt(association, index);
    WXNSmrPtr<PropertyList> keys(new PropertyList());
    const size_t count = name->getNumberOfKeyProperties();
    for (size_t i = 0; i < count; ++i) {
        keys->append(name->getKeyPropertyAt(i));
    }
    return WXNSmrPtr<IWexaObject>(
        new CWexaObject(name->getNameSpacePath(), name->getClassname(), WXNString(), keys));
}

const char CONTEXT_CLASS[] = "Wexa_IndicationContext";

// The sender's host and port, where a path names no host of its own.
struct Sender {
    const WXNString& address;
    const WXNString& port;
};

// A property carrying one object as an embedded instance; left empty when
// there is no object.
void streamObjectProperty(std::ostream& ostr, const char* name, WXNSmrPtr<IWexaObject>& object,
                          bool continueOnException, const char* nullText)
{
    ostr << "<PROPERTY NAME=\"" << name << "\" TYPE=\"string\" EmbeddedObject=\"instance\">";
    guarded(ostr, continueOnException, [&] {
        if (object.IsNull()) {
            logError(nullText);
            return;
        }
        ostr << "<VALUE>";
        CIMUtil::StreamInstance(ostr, *object, WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > >(),
                                continueOnException, true);
        ostr << "</VALUE>";
    });
    ostr << "</PROPERTY>";
}

// A reference property holding the object's instance path; left empty when
// there is no object.
void streamPathProperty(std::ostream& ostr, const char* name, WXNSmrPtr<IWexaObject>& object,
                        const Sender& sender, bool continueOnException)
{
    ostr << "<PROPERTY.REFERENCE NAME=\"" << name << "\">";
    guarded(ostr, continueOnException, [&] {
        if (object.IsNull())
            return;
        WXNSmrPtr<IWexaInstanceName> path = object->getInstanceName();
        ostr << "<VALUE.REFERENCE>";
        CIMUtil::StreamInstancePath(ostr, *path, sender.address, sender.port, continueOnException,
                                    false);
        ostr << "</VALUE.REFERENCE>";
    });
    ostr << "</PROPERTY.REFERENCE>";
}

// An indicated object: embedded, then its path.
void streamObject(std::ostream& ostr, const char* name, const char* pathName,
                  WXNSmrPtr<IWexaObject>& object, const Sender& sender, bool continueOnException,
                  const char* nullText)
{
    streamObjectProperty(ostr, name, object, continueOnException, nullText);
    streamPathProperty(ostr, pathName, object, sender, continueOnException);
}

void streamTextProperty(std::ostream& ostr, const char* name, const WXNString& text)
{
    ostr << "<PROPERTY NAME=\"" << name << "\" TYPE=\"string\"><VALUE>";
    writeEscaped(ostr, text);
    ostr << "</VALUE></PROPERTY>";
}

// A string array property; a null list writes an empty array.
void streamNameArray(std::ostream& ostr, const char* name,
                     const WXNSmrPtr<WXNValSlist<WXNString> >& names, bool failOnNull,
                     bool continueOnException)
{
    ostr << "<PROPERTY.ARRAY NAME=\"" << name << "\" TYPE=\"string\"><VALUE.ARRAY>";
    guarded(ostr, continueOnException, [&] {
        if (names.IsNull() && !failOnNull) {
            return;
        }
        WXNValSlistIterator<WXNString> next(*names);
        while (next()) {
            ostr << "<VALUE>";
            guarded(ostr, continueOnException, [&] { writeEscaped(ostr, next.key()); });
            ostr << "</VALUE>";
        }
    });
    ostr << "</VALUE.ARRAY></PROPERTY.ARRAY>";
}

void streamFlagProperty(std::ostream& ostr, const char* name, bool flag, bool continueOnException)
{
    ostr << "<PROPERTY NAME=\"" << name << "\" TYPE=\"boolean\">";
    guarded(ostr, continueOnException, [&] {
        CWexaValue value(flag, CWexaType::boolean);
        CIMUtil::StreamValue(ostr, value, true, false);
    });
    ostr << "</PROPERTY>";
}

}  // namespace

void CIMUtil::StreamIndication(std::ostream& ostr, IWexaIndication& indication,
                               const WXNString& hostAddress, const WXNString& hostPort,
                               bool continueOnException, bool message)
{
    const Sender sender{hostAddress, hostPort};
    const IWexaIndication::IndicationType type = indication.getIndicationType();
    WXNSmrPtr<IWexaObject> object = indication.getObject();
    WXNSmrPtr<IWexaObject> associated;
    const IndicationKind* kind = findKind(type);

    if (kind != nullptr && (fetchesEnds(type) || buildsKeyOnlyEnds(type))) {
        if (!isAssociation(object)) {
            WXNString text("Got an object that's not association when sending a ");
            text += kind->associationWord;
            text += "indication.";
            WXNLog::log(SOURCE, text, WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_HIGH, 0,
                        WXNLog::CIMOMLOG);
            return;
        }
        WXNSmrPtr<IWexaObject> association = object;
        if (fetchesEnds(type)) {
            CIMApi client;
            object = fetchEnd(client, *association, 0);
            associated = fetchEnd(client, *association, 1);
        } else {
            object = keyOnlyEnd(*association, 0);
            associated = keyOnlyEnd(*association, 1);
        }
    }

    if (kind == nullptr) {
        WXNString text("An invalid indication type (");
        text += WXNString::itoa((long)type);
        text += ") was passed to StreamIndication for the object: ";
        text += object.IsNull() ? WXNString("A NULL object.") : object->getInstanceName()->toString();
        logError(text);
        return;
    }

    if (message) {
        ostr << "<SIMPLEEXPMSG><EXPMESSAGE NAME=\"ExportIndication\">";
    } else {
        ostr << "<SIMPLEEXPREQ><EXPMETHODCALL NAME=\"ExportIndication\">"
                "<EXPPARAMVALUE NAME=\"NewIndication\">";
    }
    ostr << "<INSTANCE CLASSNAME=\"" << kind->className << "\">";
    streamObject(ostr, "Instance", "InstancePath", object, sender, continueOnException,
                 "The parent or changed instance is NULL.");

    if (type == IWexaIndication::IndicationChange) {
        streamNameArray(ostr, "ChangedItems", indication.getChangedProperties(), true,
                        continueOnException);
        if (indication.getIndicationIntent() != IWexaIndication::IndicationInstance) {
            streamNameArray(ostr, "ClassList", indication.getIndicationClassList(), false,
                            continueOnException);
        }
    } else if (fetchesEnds(type) || buildsKeyOnlyEnds(type)) {
        streamObject(ostr, "AssociatedInstance", "AssociatedInstancePath", associated, sender,
                     continueOnException, "The associated object is NULL.");
        const bool createdOrDestroyed = indication.getIndicationData() != nullptr;
        if (type == IWexaIndication::IndicationAddition) {
            streamFlagProperty(ostr, "ObjectCreated", createdOrDestroyed, continueOnException);
        } else if (type == IWexaIndication::IndicationRemoval) {
            streamFlagProperty(ostr, "ObjectDestroyed", createdOrDestroyed, continueOnException);
        }
    }

    if (message) {
        ostr << "</INSTANCE></EXPMESSAGE></SIMPLEEXPMSG>";
        return;
    }
    ostr << "</INSTANCE></EXPPARAMVALUE><EXPPARAMVALUE NAME=\"IndicationContext\">"
            "<INSTANCE CLASSNAME=\""
         << CONTEXT_CLASS << "\"><PROPERTY NAME=\"IndicationIntent\" TYPE=\"string\"><VALUE>";
    guarded(ostr, continueOnException,
            [&] { ostr << intentText(indication.getIndicationIntent()); });
    ostr << "</VALUE></PROPERTY>";
    streamFlagProperty(ostr, "IsBellwether", indication.isBellwether(), continueOnException);
    streamTextProperty(ostr, "SenderHost", hostAddress);
    streamTextProperty(ostr, "SenderPort", hostPort);
    ostr << "</INSTANCE></EXPPARAMVALUE></EXPMETHODCALL></SIMPLEEXPREQ>";
}

// Fixtures of the indication writer tests: a widget instance, an
// association between a widget and a gadget, indications over them, and
// the written export documents read back by the server's own reader.
#ifndef INDICATION_TEST_SUPPORT_H
#define INDICATION_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "CIMUtil.h"
#include "CWexaIndication.h"
#include "CWexaInstanceName.h"
#include "CWexaNameSpacePath.h"
#include "CWexaObject.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "IWexaObject.h"
#include "IWexaProperty.h"
#include "IWexaValue.h"
#include "WXNCIMMessage.h"
#include "WXNCIMMethodCall.h"
#include "WXNCIMParamValue.h"
#include "WXNCIMSimpleExpRq.h"

namespace indtest {

typedef WXNValSlist<WXNSmrPtr<IWexaProperty> > Props;
typedef WXNSmrPtr<WXNValSlist<WXNString> > Names;

inline WXNSmrPtr<IWexaProperty> stringProperty(const char* name, const char* value, bool key)
{
    return WXNSmrPtr<IWexaProperty>(
        new CWexaProperty(name, WXNSmrPtr<IWexaValue>(new CWexaValue(WXNString(value))), key));
}

// CX_Widget.Id="w1" with a non-key Size, in root/cxtest.
inline WXNSmrPtr<IWexaObject> widget()
{
    WXNSmrPtr<Props> props(new Props());
    props->append(stringProperty("Id", "w1", true));
    props->append(WXNSmrPtr<IWexaProperty>(new CWexaProperty(
        "Size", WXNSmrPtr<IWexaValue>(new CWexaValue(3u, CWexaType::uint32)), false)));
    return WXNSmrPtr<IWexaObject>(new CWexaObject("root/cxtest", "CX_Widget", "", props));
}

inline WXNSmrPtr<IWexaInstanceName> endName(const char* className, const char* id)
{
    WXNSmrPtr<Props> keys(new Props());
    keys->append(stringProperty("Id", id, true));
    return WXNSmrPtr<IWexaInstanceName>(new CWexaInstanceName(
        className, keys, WXNSmrPtr<IWexaNameSpacePath>(new CWexaNameSpacePath("", "root/cxtest"))));
}

// CX_WidgetGadget between CX_Widget.Id="w1" and CX_Gadget.Id="g1".
inline WXNSmrPtr<IWexaObject> association()
{
    WXNSmrPtr<Props> props(new Props());
    props->append(WXNSmrPtr<IWexaProperty>(new CWexaProperty(
        "Widget", WXNSmrPtr<IWexaValue>(new CWexaValue(endName("CX_Widget", "w1"))), true)));
    props->append(WXNSmrPtr<IWexaProperty>(new CWexaProperty(
        "Gadget", WXNSmrPtr<IWexaValue>(new CWexaValue(endName("CX_Gadget", "g1"))), true)));
    return WXNSmrPtr<IWexaObject>(new CWexaObject("root/cxtest", "CX_WidgetGadget", "", props));
}

inline Names names(std::initializer_list<const char*> list)
{
    Names result(new WXNValSlist<WXNString>());
    for (const char* n : list)
        result->append(WXNString(n));
    return result;
}

inline WXNSmrPtr<IWexaIndication> indication(
    WXNSmrPtr<IWexaObject> object, int type, void* data = nullptr,
    IWexaIndication::IndicationIntent intent = IWexaIndication::IndicationInstance,
    Names changed = Names(), Names classes = Names(), bool bellwether = false)
{
    return WXNSmrPtr<IWexaIndication>(
        new CWexaIndication(object, static_cast<IWexaIndication::IndicationType>(type), changed,
                            data, intent, classes, bellwether));
}

inline std::string body(IWexaIndication& ind, bool message, bool continueOnException = true)
{
    std::ostringstream out;
    CIMUtil::StreamIndication(out, ind, "192.0.2.1", "5988", continueOnException, message);
    return out.str();
}

// The body between the message frame, as the legacy notifier sends it.
inline std::string document(const std::string& body)
{
    std::ostringstream doc;
    CIMUtil::StreamMessageHeader(doc, 0);
    doc << body;
    CIMUtil::StreamMessageTrailer(doc);
    return doc.str();
}

// An export parameter of a written request body, read back by the
// server's own CIM-XML reader; null when the reader does not give it.
inline WXNSmrPtr<IWexaObject> exportParameter(const std::string& body, const char* name)
{
    std::istringstream in(document(body));
    WXNCIMMessage message(in, false, false);
    if (!message.isWellFormed() || message.getSimpleExpRq().IsNull())
        return WXNSmrPtr<IWexaObject>();
    WXNSmrPtr<WXNCIMMethodCall> call = message.getSimpleExpRq()->getMethodCall();
    if (call.IsNull() || !call->getMethodName().equalsIgnoreCase("ExportIndication"))
        return WXNSmrPtr<IWexaObject>();
    WXNSmrPtr<WXNCIMParamValue> param = call->getParameterByName(name);
    if (param.IsNull() || param->getValue().IsNull())
        return WXNSmrPtr<IWexaObject>();
    return param->getValue()->getObject();
}

// The indication instance of a written request body, read back.
inline WXNSmrPtr<IWexaObject> readIndicationInstance(const std::string& body)
{
    return exportParameter(body, "NewIndication");
}

// A property's value; null when the property or its value is missing.
inline WXNSmrPtr<IWexaValue> valueOf(WXNSmrPtr<IWexaObject> object, const char* property)
{
    WXNSmrPtr<IWexaProperty> p = object->getPropertyByName(property, true);
    return p.IsNull() ? WXNSmrPtr<IWexaValue>() : p->getValue();
}

// The path in a reference property of the indication instance.
inline WXNSmrPtr<IWexaInstanceName> pathOf(WXNSmrPtr<IWexaObject> indicationInstance,
                                           const char* property)
{
    WXNSmrPtr<IWexaValue> value = valueOf(indicationInstance, property);
    return value.IsNull() ? WXNSmrPtr<IWexaInstanceName>() : value->getReference();
}

// The object embedded in a property of the indication instance.
inline WXNSmrPtr<IWexaObject> embeddedObject(WXNSmrPtr<IWexaObject> indicationInstance,
                                             const char* property)
{
    WXNSmrPtr<IWexaValue> value = valueOf(indicationInstance, property);
    return value.IsNull() ? WXNSmrPtr<IWexaObject>() : value->getObject();
}

inline std::string propertyText(WXNSmrPtr<IWexaObject> object, const char* property)
{
    WXNSmrPtr<IWexaValue> value = valueOf(object, property);
    if (value.IsNull())
        return "<none>";
    WXNString text = value->toString();
    return text.isNull() ? "" : text.data();
}

}  // namespace indtest

#endif

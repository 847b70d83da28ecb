#include "WXNCIMValueArray.h"

#include "CIMValueText.h"
#include "CWexaProviderException.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "IWexaInstanceName.h"
#include "IWexaObject.h"
#include "WXNCIMHandOver.h"
#include "WXNCIMInstance.h"
#include "WXNCIMInstanceName.h"
#include "WXNCIMNamedInstance.h"
#include "WXNCIMReadSupport.h"
#include "WXNCIMStrings.h"
#include "WXNCIMValue.h"
#include "WXNCIMValueObject.h"
#include "WXNCIMValueReference.h"
#include "WXNValSlist.h"
#include "WXNXMLError.h"

typedef WXNCIMHandOver H;

namespace {

[[noreturn]] void refuse(const char* message)
{
    throw CWexaProviderException(WXNString("Accessing value"), WXNString(message), 0);
}

}  // namespace

WXNCIMValueArray::WXNCIMValueArray(WXNSAX& sax, WXNSAXElementHandler& parentElementHandler,
                                   WXNSAXBodyHandler& parentBodyHandler,
                                   const WXNString& typeName, const WXNString& embeddedObject)
    : _sax(&sax), _parentElementHandler(&parentElementHandler),
      _parentBodyHandler(&parentBodyHandler),
      _type(new CWexaType(typeName, false, false, true, false, !embeddedObject.isNull())),
      _array(new WXNValSlist<WXNSmrPtr<IWexaValue> >()), _embeddedObject(embeddedObject)
{
    install();
}

WXNCIMValueArray::WXNCIMValueArray(WXNSAX& sax, WXNSAXElementHandler& parentElementHandler,
                                   WXNSAXBodyHandler& parentBodyHandler,
                                   const WXNString& typeName)
    : WXNCIMValueArray(sax, parentElementHandler, parentBodyHandler, typeName, WXNString())
{
}

WXNCIMValueArray::~WXNCIMValueArray() {}

void WXNCIMValueArray::install()
{
    H::takeOver(*_sax, *this, *this);
}

bool WXNCIMValueArray::processStartElement(const WXNString& elementName,
                                           const WXNXMLAttributeList& attributes)
{
    if (H::is(elementName, WXNCIMStrings::VALUE)) {
        _array->append(WXNSmrPtr<IWexaValue>(
            new WXNCIMValue(*_sax, *this, *this, _type->getName(), _embeddedObject, true)));
    } else if (H::is(elementName, WXNCIMStrings::INSTANCENAME) ||
               H::is(elementName, WXNCIMStrings::INSTANCEPATH)) {
        WXNSmrPtr<IWexaInstanceName> name(new WXNCIMInstanceName(
            *_sax, *this, *this, H::attribute(attributes, WXNCIMStrings::CLASSNAME)));
        _array->append(WXNSmrPtr<IWexaValue>(new CWexaValue(name)));
    } else if (H::is(elementName, WXNCIMStrings::INSTANCE)) {
        WXNSmrPtr<IWexaObject> instance(
            new WXNCIMInstance(H::attribute(attributes, WXNCIMStrings::CLASSNAME), *_sax, *this,
                               *this, WXNSmrPtr<IWexaInstanceName>()));
        _array->append(WXNSmrPtr<IWexaValue>(new CWexaValue(instance)));
    } else if (H::is(elementName, WXNCIMStrings::VALUEARRAY) ||
               H::is(elementName, WXNCIMStrings::VALUEREFARRAY)) {
        // A nested array of embedded objects is read like the outer one.
        if (_embeddedObject.isNull())
            _array->append(WXNSmrPtr<IWexaValue>(
                new WXNCIMValueArray(*_sax, *this, *this, _type->getName())));
        else
            _array->append(WXNSmrPtr<IWexaValue>(
                new WXNCIMValueArray(*_sax, *this, *this, _type->getName(), _embeddedObject)));
    } else if (H::is(elementName, WXNCIMStrings::VALUEDOTNAMEDINSTANCE)) {
        _tempNamedInstancesArray.append(
            WXNSmrPtr<WXNCIMNamedInstance>(new WXNCIMNamedInstance(*_sax, *this, *this)));
    } else if (H::is(elementName, WXNCIMStrings::VALUEOBJECT)) {
        _array->append(WXNSmrPtr<IWexaValue>(new WXNCIMValueObject(*_sax, *this, *this)));
    } else if (H::is(elementName, WXNCIMStrings::VALUEDOTREFERENCE)) {
        _array->append(WXNSmrPtr<IWexaValue>(new WXNCIMValueReference(*_sax, *this, *this)));
    } else if (H::is(elementName, WXNCIMStrings::VALUENULL)) {
        // A NULL element keeps its place: dropping it would move every
        // element after it.
        _array->append(CIMValueText::nullOf(*_type, !_embeddedObject.isNull()));
    }
    // Anything else: no entry.
    return true;
}

bool WXNCIMValueArray::processEndElement(const WXNString& elementName,
                                         const WXNXMLAttributeList&)
{
    if (!H::is(elementName, WXNCIMStrings::VALUEARRAY) &&
        !H::is(elementName, WXNCIMStrings::VALUEREFARRAY))
        return true;

    WXNValSlistIterator<WXNSmrPtr<WXNCIMNamedInstance> > next(_tempNamedInstancesArray);
    while (next()) {
        const WXNSmrPtr<WXNCIMNamedInstance>& named = next.key();
        // The object value takes its class from the instance name.
        if (named->getInstanceName().IsNull())
            throw WXNXMLError(WXNString("VALUE.NAMEDINSTANCE element without INSTANCENAME element"));
        WXNSmrPtr<IWexaObject> object;
        CopySmrPtr(object, named);
        _array->append(WXNSmrPtr<IWexaValue>(new CWexaValue(object)));
    }
    _tempNamedInstancesArray.clear();

    WXNCIMReadSupport::giveBack(*_sax, _parentElementHandler, _parentBodyHandler);
    return true;
}

bool WXNCIMValueArray::processBody(const WXNString&) { return true; }

const WXNSmrPtr<IWexaType> WXNCIMValueArray::getType() const { return _type; }

WXNString WXNCIMValueArray::getAsString() const
{
    CWexaValue whole(_array, _type);
    return whole.getAsString();
}

int WXNCIMValueArray::getAsInt() const { refuse("Access to array value as int"); }

bool WXNCIMValueArray::getAsBool() const { refuse("Access to array value as bool"); }

WXNSmrPtr<IWexaObject> WXNCIMValueArray::getObject() const
{
    refuse("Access to array value as object");
}

WXNSmrPtr<IWexaInstanceName> WXNCIMValueArray::getReference() const
{
    refuse("Access to array value as reference");
}

const WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > WXNCIMValueArray::getArray() const
{
    return _array;
}

WXNString WXNCIMValueArray::toString() const { return getAsString(); }

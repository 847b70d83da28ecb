#include "WXNCIMNamedInstance.h"

#include "IWexaClientIndicationManager.h"
#include "IWexaSubscriber.h"
#include "IWexaSubscriptionFilter.h"
#include "WXNCIMHandOver.h"
#include "WXNCIMInstance.h"
#include "WXNCIMInstanceName.h"
#include "WXNCIMStrings.h"

WXNCIMNamedInstance::WXNCIMNamedInstance(WXNSAX& sax, WXNSAXElementHandler& parent,
                                         WXNSAXBodyHandler& parentBody,
                                         const WXNString& classNamespace)
    : _parentElementHandler(&parent),
      _parentBodyHandler(&parentBody),
      _sax(&sax),
      _classNamespace(classNamespace)
{
    WXNCIMHandOver::takeOver(sax, *this, *this);
}

WXNCIMNamedInstance::WXNCIMNamedInstance(WXNSAX& sax, WXNSAXElementHandler& parent,
                                         WXNSAXBodyHandler& parentBody)
    : _parentElementHandler(&parent), _parentBodyHandler(&parentBody), _sax(&sax)
{
    WXNCIMHandOver::takeOver(sax, *this, *this);
}

WXNCIMNamedInstance::~WXNCIMNamedInstance() {}

bool WXNCIMNamedInstance::processStartElement(const WXNString& elementName,
                                              const WXNXMLAttributeList& attributes)
{
    if (WXNCIMHandOver::is(elementName, WXNCIMStrings::INSTANCENAME)) {
        WXNCIMHandOver::readAttribute(attributes, WXNCIMStrings::CLASSNAME, _className);
        _instanceName = new WXNCIMInstanceName(*_sax, *this, *this, _className, _classNamespace);
        _className = _instanceName->getClassname();
    } else if (WXNCIMHandOver::is(elementName, WXNCIMStrings::INSTANCE)) {
        // The INSTANCE's own CLASSNAME is not read: the name decides the class.
        _instance = new WXNCIMInstance(_className, _classNamespace, *_sax, *this, *this,
                                       getInstanceName());
    }
    // INSTANCEPATH, NAMESPACEPATH and the rest: ignored, children included.
    return true;
}

bool WXNCIMNamedInstance::processEndElement(const WXNString& elementName,
                                            const WXNXMLAttributeList&)
{
    if (WXNCIMHandOver::is(elementName, WXNCIMStrings::VALUEDOTNAMEDINSTANCE) ||
        WXNCIMHandOver::is(elementName, WXNCIMStrings::VALUEDOTOBJECTWITHPATH))
        WXNCIMHandOver::giveBack(*_sax, *_parentElementHandler, *_parentBodyHandler);
    return true;
}

bool WXNCIMNamedInstance::processBody(const WXNString&) { return true; }

const WXNString& WXNCIMNamedInstance::getClassName() const { return _className; }

const WXNSmrPtr<IWexaInstanceName> WXNCIMNamedInstance::getInstanceName() const
{
    WXNSmrPtr<IWexaInstanceName> name;
    CopySmrPtr(name, _instanceName);
    return name;
}

WXNSmrPtr<WXNCIMInstanceName> WXNCIMNamedInstance::getInstanceNameAsWXNCIMInstanceName() const
{
    return _instanceName;
}

size_t WXNCIMNamedInstance::getNumberOfProperties(bool) const
{
    return _instance->getNumberOfProperties(true);
}

WXNSmrPtr<IWexaProperty> WXNCIMNamedInstance::getPropertyAt(size_t index, bool)
{
    return _instance->getPropertyAt(index, true);
}

WXNSmrPtr<IWexaProperty> WXNCIMNamedInstance::getPropertyByName(const WXNString& name, bool)
{
    return _instance->getPropertyByName(name, true);
}

bool WXNCIMNamedInstance::registerObserver(WXNSmrPtr<IWexaSubscriber> subscriber,
                                           IWexaIndication::IndicationType type,
                                           WXNSmrPtr<IWexaSubscriptionFilter> filter)
{
    return getClientIndicationManager()->subscribe(getInstanceName(), subscriber, type, filter,
                                                   false);
}

bool WXNCIMNamedInstance::deregisterObserver(WXNSmrPtr<IWexaSubscriber> subscriber,
                                             IWexaIndication::IndicationType type,
                                             WXNSmrPtr<IWexaSubscriptionFilter> filter)
{
    return getClientIndicationManager()->unsubscribe(getInstanceName(), subscriber, type, filter,
                                                     false);
}

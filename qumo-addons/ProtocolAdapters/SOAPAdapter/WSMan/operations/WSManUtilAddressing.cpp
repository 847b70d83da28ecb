// WSManUtil: request addressing. A request names its target by the class
// of its ResourceURI, the "__cimnamespace" selector and the other selectors;
// a selector may hold an endpoint reference to another instance, which
// becomes a reference value. The header's references come from the table
// the parser filled; below that, each level's references are the ones its
// own selectors hold, so a selector cannot resolve to a reference of
// another level, and the depth is bounded.
#include "WSManUtil.h"

#include "CWSManFaultCode.h"
#include "CWexaInstanceName.h"
#include "CWexaNameSpacePath.h"
#include "CWexaProperty.h"
#include "CWexaValue.h"
#include "IPropertyDef.h"
#include "IQualifier.h"
#include "MessageContext.h"
#include "SOAPDefinitions.h"
#include "SOAPEnvelope.h"
#include "SOAPFault.h"
#include "WSAddressingEPR10.h"
#include "WSManCimLookup.h"
#include "WSManConstants.h"

namespace {

const char* const REPLY_RESOURCE_URI_PREFIX = "http://schemas.dmtf.org/wbem/wscim/1/cim-schema/2/";
const char* const TOO_DEEP = "Endpoint references are embedded too deeply in the selectors.";
const char* const UNEXPECTED_SELECTORS = "http://schemas.dmtf.org/wbem/wsman/1/wsman/faultDetail/UnexpectedSelectors";
const char* const INSUFFICIENT_SELECTORS =
    "http://schemas.dmtf.org/wbem/wsman/1/wsman/faultDetail/InsufficientSelectors";

SOAPString prefixFor(const WXNSmrPtr<WSAddressingEPR>& epr, const WXNSmrPtr<WSManagementInfo>& info)
{
    SOAPStringPtr prefix = info->getWsmanPrefix(epr->getEPRRoot());
    return prefix.IsNull() ? SOAPString() : *prefix;
}

// The first reference-parameter element, null when there is none.
WXNSmrPtr<SOAPElement> firstParameter(const WXNSmrPtr<WSAddressingEPR>& epr)
{
    const std::vector<WXNSmrPtr<SOAPElement> >& parameters = epr->getReferenceParameterVector();
    return parameters.empty() ? WXNSmrPtr<SOAPElement>() : parameters.front();
}

bool isNamed(const WXNSmrPtr<SOAPElement>& element)
{
    return !element.IsNull() && !element->getQname().IsNull() && !element->getQname()->getLocalName().IsNull() &&
           !element->getQname()->getLocalName()->empty();
}

// The endpoint reference a selector element itself holds, null when none.
WXNSmrPtr<WSAddressingEPR> heldReference(const WXNSmrPtr<SOAPElement>& selector)
{
    WXNSmrPtr<SOAPElement> root = selector->findChildByLocalName(WSManConstants::WS_ADDRESSING_ENDPOINT_REFERENCE);
    if (root.IsNull())
        return WXNSmrPtr<WSAddressingEPR>();
    WXNSmrPtr<WSAddressingEPR> epr(new WSAddressingEPR10());
    epr->setEPRRoot(root);
    WXNSmrPtr<SOAPElement> parameters =
        root->findChildByLocalName(WSManConstants::WS_ADDRESSING_REFERENCE_PARAMETERS_LOCALNAME);
    if (!parameters.IsNull())
        epr->addReferenceParameter(parameters);
    return epr;
}

[[noreturn]] void tooDeep()
{
    std::string prefix;
    std::string ns;
    const std::string subcode = CWSManFaultCode::getSubcodeValue(WSMAN_FAULT_INVALID_SELECTORS, prefix, ns);
    SOAPException e(TOO_DEEP, 1, SOAPDefinitions::SOAP_1_2_PROTOCOL);
    WXNSmrPtr<SOAPMessage> fault = e.createFaultMessage();
    WXNSmrPtr<SOAPFault> body = fault->getEnvelope()->getBody()->getFault();
    body->addSenderFault();
    body->appendFaultReasonText(TOO_DEEP, SOAPDefinitions::SOAP_LOCALE_US);
    body->appendFaultSubcode(WXNSmrPtr<SOAPQName>(new SOAPQName(subcode, prefix, ns)));
    fault->getEnvelope()->addNamespaceDeclaration(prefix, ns);
    throw e;
}

WXNSmrPtr<WSManagementInfo> infoOf(const WXNSmrPtr<SOAPMessage>& message)
{
    return WSManUtil::getMessageContext(message)->getWsManInfo();
}

}  // namespace

SOAPString WSManUtil::getResourceUri(const WXNString&, const WXNString& className)
{
    return SOAPString(REPLY_RESOURCE_URI_PREFIX) + WXNStringToSoapString(className);
}

WXNString WSManUtil::getEPRResourceURI(const WXNSmrPtr<WSAddressingEPR>& epr, const WXNSmrPtr<WSManagementInfo>& info)
{
    const SOAPString prefix = prefixFor(epr, info);
    WXNSmrPtr<SOAPElement> parameter = firstParameter(epr);
    if (parameter.IsNull())
        return WXNString("");
    WXNSmrPtr<SOAPElement> uri = parameter->getChildElementByLocalNameAndPrefix(
        WSManConstants::WS_MANAGEMENT_RESOURCE_URI_LOCALNAME, prefix, false);
    // No ResourceURI fails here with the null-access error, which the
    // operations answer with wsman:InvalidParameter.
    SOAPStringPtr text = uri->getTextValue();
    if (text.IsNull())
        return WXNString("");
    const SOAPString::size_type slash = text->rfind('/');
    const SOAPString name = slash == SOAPString::npos ? *text : text->substr(slash + 1);
    return WXNString(name.data(), name.size());
}

WXNString WSManUtil::getEPRResourceURI(const WXNSmrPtr<WSAddressingEPR>& epr, const WXNSmrPtr<SOAPMessage>& message)
{
    return getEPRResourceURI(epr, infoOf(message));
}

WXNString WSManUtil::getEPRNameSpace(const WXNSmrPtr<WSAddressingEPR>& epr, const WXNSmrPtr<WSManagementInfo>& info)
{
    const SOAPString prefix = prefixFor(epr, info);
    WXNSmrPtr<SOAPElement> parameter = firstParameter(epr);
    if (parameter.IsNull())
        return WXNString("");
    WXNSmrPtr<SOAPElement> selectorSet = parameter->getChildElementByLocalNameAndPrefix(
        WSManConstants::WS_MANAGEMENT_SELECTOR_SET_LOCALNAME, prefix, false);
    if (selectorSet.IsNull())
        return WXNString("");
    for (const WXNSmrPtr<SOAPElement>& child : selectorSet->getChildElementVectorReference()) {
        if (!isNamed(child))
            continue;
        if (soapStringPtrToWXNString(child->hasAttributeWithLocalName(
                WSManConstants::WS_MANAGEMENT_SELECTOR_NAME_LOCALNAME, false)) ==
            WXNString(WSManConstants::WS_MANAGEMENT_CIM_NAMESPACE_SELECTOR))
            return soapStringPtrToWXNString(child->getTextValue());
    }
    return WXNString("");
}

WXNString WSManUtil::getEPRNameSpace(const WXNSmrPtr<WSAddressingEPR>& epr, const WXNSmrPtr<SOAPMessage>& message)
{
    return getEPRNameSpace(epr, infoOf(message));
}

WSManUtil::PropertyListPtr WSManUtil::selectorsAt(const WXNSmrPtr<SOAPElement>& selectorSet,
                                                  const WXNSmrPtr<WSManagementInfo>& info, int depth)
{
    PropertyListPtr keys(new PropertyList());
    if (selectorSet.IsNull())
        return keys;
    for (const WXNSmrPtr<SOAPElement>& child : selectorSet->getChildElementVectorReference()) {
        if (!isNamed(child))
            continue;
        const WXNString name = soapStringPtrToWXNString(
            child->hasAttributeWithLocalName(WSManConstants::WS_MANAGEMENT_SELECTOR_NAME_LOCALNAME, false));
        if (name == WXNString(WSManConstants::WS_MANAGEMENT_CIM_NAMESPACE_SELECTOR))
            continue;
        WXNSmrPtr<IWexaValue> value;
        WXNSmrPtr<WSAddressingEPR> epr = heldReference(child);
        if (!epr.IsNull()) {
            if (depth > WSManUtil::MAX_SELECTOR_EPR_DEPTH)
                tooDeep();
            WXNSmrPtr<IWexaNameSpacePath> path(new CWexaNameSpacePath("", getEPRNameSpace(epr, info)));
            WXNSmrPtr<IWexaInstanceName> target(
                new CWexaInstanceName(getEPRResourceURI(epr, info), eprSelectorsAt(epr, info, depth + 1), path));
            value = WXNSmrPtr<IWexaValue>(new CWexaValue(target));
        } else {
            value = WXNSmrPtr<IWexaValue>(new CWexaValue(soapStringPtrToWXNString(child->getTextValue())));
        }
        keys->append(WXNSmrPtr<IWexaProperty>(new CWexaProperty(name, value, false)));
    }
    return keys;
}

WSManUtil::PropertyListPtr WSManUtil::eprSelectorsAt(const WXNSmrPtr<WSAddressingEPR>& epr,
                                                     const WXNSmrPtr<WSManagementInfo>& info, int depth)
{
    const SOAPString prefix = prefixFor(epr, info);
    WXNSmrPtr<SOAPElement> parameter = firstParameter(epr);
    if (parameter.IsNull())
        return PropertyListPtr(new PropertyList());
    return selectorsAt(parameter->getChildElementByLocalNameAndPrefix(
                           WSManConstants::WS_MANAGEMENT_SELECTOR_SET_LOCALNAME, prefix, false),
                       info, depth);
}

WSManUtil::PropertyListPtr WSManUtil::extractSelectorSetFrom(const WXNSmrPtr<SOAPElement>& selectorSet,
                                                             const WXNSmrPtr<WSManagementInfo>& info)
{
    return selectorsAt(selectorSet, info, 1);
}

WSManUtil::PropertyListPtr WSManUtil::eprSelectoSetToPropertyList(const WXNSmrPtr<WSAddressingEPR>& epr,
                                                                  const WXNSmrPtr<WSManagementInfo>& info)
{
    return eprSelectorsAt(epr, info, 1);
}

WSManUtil::PropertyListPtr WSManUtil::eprSelectoSetToPropertyList(const WXNSmrPtr<WSAddressingEPR>& epr,
                                                                  const WXNSmrPtr<SOAPMessage>& message)
{
    return eprSelectoSetToPropertyList(epr, infoOf(message));
}

WSManUtil::PropertyListPtr WSManUtil::wsmanSelectorSetToPropertyList(WXNSmrPtr<WSManagementInfo>& info)
{
    PropertyListPtr keys(new PropertyList());
    for (const std::pair<SOAPString, SOAPStringPtr>& selector : info->getSelectors()) {
        const WXNString name = soapStringToWXNString(selector.first);
        if (name == WXNString(WSManConstants::WS_MANAGEMENT_CIM_NAMESPACE_SELECTOR))
            continue;
        WXNSmrPtr<IWexaValue> value;
        WXNSmrPtr<WSAddressingEPR> epr = info->getSelectorEpr(selector.first.c_str());
        if (!epr.IsNull()) {
            WXNSmrPtr<IWexaInstanceName> target(new CWexaInstanceName(
                getEPRResourceURI(epr, info), eprSelectorsAt(epr, info, 2), WXNSmrPtr<IWexaNameSpacePath>()));
            value = WXNSmrPtr<IWexaValue>(new CWexaValue(target));
        } else {
            const SOAPString text = selector.second.IsNull() ? SOAPString() : *selector.second;
            value = WXNSmrPtr<IWexaValue>(new CWexaValue(WXNString(text.data(), text.size())));
        }
        keys->append(WXNSmrPtr<IWexaProperty>(new CWexaProperty(name, value, false)));
    }
    return keys;
}

SOAPStringPtr WSManUtil::repeatedSelector(const WSManagementInfo::SelectorList& selectors)
{
    const SelectorNameLess less;
    for (size_t i = 0; i < selectors.size(); ++i) {
        for (size_t j = 0; j < i; ++j) {
            if (!less(selectors[i].first, selectors[j].first) && !less(selectors[j].first, selectors[i].first))
                return SOAPStringPtr(new SOAPString(selectors[i].first));
        }
    }
    return SOAPStringPtr();
}

WXNSmrPtr<WXNValMap<WXNString, WXNString> > WSManUtil::toFilterMap(const WSManagementInfo::SelectorList& selectors)
{
    WXNSmrPtr<WXNValMap<WXNString, WXNString> > map(new WXNValMap<WXNString, WXNString>(hashKeyWXNString, 150));
    for (const std::pair<SOAPString, SOAPStringPtr>& selector : selectors)
        map->insert(soapStringToWXNString(selector.first), soapStringPtrToWXNString(selector.second));
    return map;
}

WSManUtil::NameListPtr WSManUtil::toPropertyList(const std::set<SOAPString>& names)
{
    // No selection asks for the whole instance: an empty list would ask
    // the providers that honour it for no property at all.
    if (names.empty())
        return NameListPtr();
    NameListPtr list(new WXNValSlist<WXNString>());
    for (const SOAPString& name : names)
        list->append(WXNString(name.data(), name.size()));
    return list;
}

namespace {

[[noreturn]] void refuseSelectors(const WXNSmrPtr<SOAPMessage>& message, WSManFaultCode code, const SOAPString& reason,
                                  const char* detail)
{
    std::string prefix;
    std::string ns;
    const std::string subcode = CWSManFaultCode::getSubcodeValue(code, prefix, ns);
    throw WSManUtil::createException(message, subcode, 3, reason, SOAPDefinitions::SOAP_LOCALE_US, detail, prefix,
                                     ns);
}

}  // namespace

void WSManUtil::checkSelectorNames(const WXNSmrPtr<SOAPMessage>& message, bool instanceOnly)
{
    WXNSmrPtr<MessageContext> context = getMessageContext(message);
    WXNSmrPtr<WSManagementInfo> info = context.IsNull() ? WXNSmrPtr<WSManagementInfo>() : context->getWsManInfo();
    if (info.IsNull())
        return;
    const SOAPStringPtr className = info->getTargetCIMClass();
    const SOAPStringPtr nameSpace = context->getCimNameSpace();
    if (className.IsNull() || className->empty())
        return;
    bool anyKey = false;
    for (const auto& selector : info->getSelectors())
        anyKey = anyKey || selector.first != WSManConstants::WS_MANAGEMENT_CIM_NAMESPACE_SELECTOR;
    const bool keysRequired = anyKey || instanceOnly;
    WXNSmrPtr<IWexaClass> cls;
    try {
        if (!nameSpace.IsNull())
            cls = WSManCimLookup::getClass(*nameSpace, *className);
    } catch (...) {
        // An unknown namespace or class is the operation's own fault.
        cls = WXNSmrPtr<IWexaClass>();
    }
    const auto noKeyAtAll = [&] {
        if (!anyKey && instanceOnly)
            refuseSelectors(message, WSMAN_FAULT_INVALID_SELECTORS,
                            "The request names no key selector of the class " + *className, INSUFFICIENT_SELECTORS);
    };
    if (cls.IsNull()) {
        noKeyAtAll();
        return;
    }
    for (const auto& selector : info->getSelectors()) {
        if (selector.first == WSManConstants::WS_MANAGEMENT_CIM_NAMESPACE_SELECTOR ||
            cls->findPropertyDef(WXNString(selector.first.data(), selector.first.size()), true) != nullptr)
            continue;
        refuseSelectors(message, WSMAN_FAULT_INVALID_SELECTORS,
                        "The selector '" + selector.first + "' names no property of the class " + *className,
                        UNEXPECTED_SELECTORS);
    }
    // A method of the class itself is called without keys.
    if (!keysRequired)
        return;
    SOAPString missing;
    size_t count = 0;
    IPropertyDefIteratorRef defs = cls->getPropertyDefs(true);
    while (defs->hasNext()) {
        const qumo::IPropertyDef& def = defs->next();
        if (def.findQualifier("Key", true) == nullptr)
            continue;
        bool given = false;
        for (const auto& selector : info->getSelectors())
            given = given || WXNString(selector.first.data(), selector.first.size()).isEqualCaseInsensitive(def.getName());
        if (given)
            continue;
        missing += (missing.empty() ? "'" : ", '") + WXNStringToSoapString(def.getName()) + "'";
        ++count;
    }
    if (count == 0) {
        // A class whose keys are not known still names no instance alone.
        noKeyAtAll();
        return;
    }
    refuseSelectors(message, WSMAN_FAULT_INVALID_SELECTORS,
                    "The selectors name no value of the key" + SOAPString(count > 1 ? "s " : " ") + missing +
                        " of the class " + *className,
                    INSUFFICIENT_SELECTORS);
}

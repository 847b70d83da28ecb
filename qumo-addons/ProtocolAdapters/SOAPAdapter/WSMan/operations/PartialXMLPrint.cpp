#include "PartialXMLPrint.h"

#include <sstream>
#include <utility>

#include "MessageContext.h"
#include "Utils.h"
#include "WSManConstants.h"
#include "XmlFragmentProcessor.h"

PartialXMLPrint::PartialXMLPrint(const WXNSmrPtr<SOAPMessage>& request, const WXNSmrPtr<SOAPEnvelope>& envelope,
                                 WSManUtil::RESPONSE_TYPE respType, std::ostream& ostr, bool useXmlFragment)
    : m_ostr(ostr),
      m_rootElement(makeDynCast<SOAPElement>(envelope)),
      m_envelope(envelope),
      m_beginStreamed(false),
      m_itemsPos(0),
      m_hasChild(false),
      m_isObjAndEpr(respType == WSManUtil::PULL_WITH_PATH_RSP),
      m_hasXpath(false),
      m_isCQLFilter(false),
      m_respType(respType),
      m_message(request),
      m_itemsElement(nullptr),
      m_backKept(false)
{
    if ((respType != WSManUtil::PULL_RSP && respType != WSManUtil::PULL_WITH_PATH_RSP) || !useXmlFragment)
        return;
    WXNSmrPtr<MessageContext> context = WSManUtil::getMessageContext(request);
    if (context.IsNull() || context->getWsManInfo().IsNull())
        return;
    SOAPStringPtr dialect = context->getWsManInfo()->getFragmentDialect();
    if (dialect.IsNull())
        return;
    if (*dialect == WSManConstants::WS_MANAGEMENT_DEFAULT_FILTER_DIALECT)
        m_hasXpath = true;
    else if (*dialect == WSManConstants::WS_MANAGEMENT_CQL_FILTER_DIALECT)
        m_isCQLFilter = true;
    m_dialectExpression = context->getWsManInfo()->getFragmentDialectExpression();
}

PartialXMLPrint::~PartialXMLPrint() {}

std::pair<std::string, std::string> PartialXMLPrint::splitAtItems() const
{
    // The mark is fresh random text that no client or provider text can
    // hold by chance; the items element is empty when this runs but for
    // the current item, which is set aside meanwhile.
    const std::string mark = "mark-" + qumo::ws::Utils::generateUUDI();
    SOAPElement::ChildVector children;
    children.swap(m_itemsElement->getChildElementVectorReference());
    SOAPStringPtr text = m_itemsElement->getTextValue();
    m_itemsElement->setTextValue(mark);
    std::ostringstream printed;
    try {
        m_rootElement->printXML(printed, static_cast<size_t>(-1));
    } catch (...) {
        m_itemsElement->setTextValue(text);
        children.swap(m_itemsElement->getChildElementVectorReference());
        throw;
    }
    m_itemsElement->setTextValue(text);
    children.swap(m_itemsElement->getChildElementVectorReference());
    const std::string all = printed.str();
    const std::string::size_type at = all.find(mark);
    return std::make_pair(all.substr(0, at), all.substr(at + mark.size()));
}

void PartialXMLPrint::newInstance(WXNSmrPtr<SOAPElement> parent, WXNSmrPtr<SOAPElement> instance)
{
    if (!m_beginStreamed) {
        m_isObjAndEpr = m_respType == WSManUtil::PULL_WITH_PATH_RSP;
        m_itemsElement = m_isObjAndEpr ? parent->getParent() : parent.Get();
        if (m_itemsElement == nullptr)
            return;
        const std::string front = splitAtItems().first;
        m_ostr.write(front.data(), static_cast<std::streamsize>(front.size()));
        m_itemsPos = front.size();
        m_beginStreamed = true;
        m_hasChild = !instance.IsNull();
    }
    if (instance.IsNull())
        return;
    m_hasChild = true;
    WXNSmrPtr<SOAPElement> item = instance;
    if (m_hasXpath || m_isCQLFilter) {
        XmlFragmentProcessor processor(m_dialectExpression, m_message);
        WXNSmrPtr<SOAPElement> fragment =
            m_hasXpath ? processor.makeXmlFragmentFromXPath(item) : processor.makeXmlFragment(item);
        parent->substituteChild(item->getQname()->localNameRef(), fragment);
        item = fragment;
    }
    if (m_isObjAndEpr) {
        parent->printXML(m_ostr, static_cast<size_t>(-1));
        SOAPElement::ChildVector& items = m_itemsElement->getChildElementVectorReference();
        if (!items.empty())
            items.pop_back();
    } else {
        if (!item.IsNull())
            item->printXML(m_ostr, static_cast<size_t>(-1));
        SOAPElement::ChildVector& items = parent->getChildElementVectorReference();
        if (!items.empty())
            items.pop_back();
    }
}

std::ostream* PartialXMLPrint::itemStream(SOAPElement* itemsElement)
{
    if (m_hasXpath || m_isCQLFilter || itemsElement == nullptr)
        return nullptr;
    if (!m_beginStreamed) {
        m_itemsElement = itemsElement;
        std::pair<std::string, std::string> parts = splitAtItems();
        m_ostr.write(parts.first.data(), static_cast<std::streamsize>(parts.first.size()));
        m_itemsPos = parts.first.size();
        m_back = std::move(parts.second);
        m_backKept = true;
        m_beginStreamed = true;
    }
    m_hasChild = true;
    return &m_ostr;
}

void PartialXMLPrint::endOfInstances() {}

void PartialXMLPrint::endOfSequence()
{
    if (m_backKept) {
        m_ostr.write(m_back.data(), static_cast<std::streamsize>(m_back.size()));
        return;
    }
    if (m_beginStreamed) {
        const std::string back = splitAtItems().second;
        m_ostr.write(back.data(), static_cast<std::streamsize>(back.size()));
        return;
    }
    m_rootElement->printXML(m_ostr, static_cast<size_t>(-1));
}

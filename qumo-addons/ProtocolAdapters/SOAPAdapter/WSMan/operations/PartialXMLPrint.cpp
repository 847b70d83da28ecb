#include "PartialXMLPrint.h"

#include <algorithm>
#include <sstream>
#include <tuple>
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
      m_backKept(false),
      m_limit(static_cast<std::size_t>(-1)),
      m_ending(false),
      m_mayStop(true),
      m_contextElement(nullptr),
      m_response(nullptr),
      m_room(0),
      m_taken(0),
      m_items(0),
      m_full(false),
      m_refusedLength(0)
{
    // The request's MaxEnvelopeSize, when it gave one; no limit otherwise.
    const unsigned long long size = request.IsNull() ? ~0ULL : request->getMessageSize();
    if (size < static_cast<unsigned long long>(static_cast<std::size_t>(-1)))
        m_limit = static_cast<std::size_t>(size);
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

void PartialXMLPrint::ending(SOAPElement* contextElement, const WXNString& context,
                             const WXNSmrPtr<SOAPElement>& endOfSequence, SOAPElement* response, bool mayStop)
{
    if (m_limit == static_cast<std::size_t>(-1) || contextElement == nullptr || response == nullptr)
        return;
    m_ending = true;
    m_contextElement = contextElement;
    m_context = context;
    m_endOfSequence = endOfSequence;
    m_response = response;
    m_mayStop = mayStop;
}

void PartialXMLPrint::shapeAs(bool ends)
{
    m_contextElement->setTextValue(ends ? SOAPString() : WSManUtil::WXNStringToSoapString(m_context));
    if (m_endOfSequence.IsNull())
        return;
    SOAPElement::ChildVector& children = m_response->getChildElementVectorReference();
    for (auto it = children.begin(); it != children.end(); ++it) {
        if (it->Get() == m_endOfSequence.Get()) {
            children.erase(it);
            break;
        }
    }
    // Its parent stays the response's all along.
    if (ends)
        children.push_back(m_endOfSequence);
}

void PartialXMLPrint::offer()
{
    if (m_frontOn.empty()) {
        // The envelope in each shape, measured once the items element is
        // known; the room is what the longer of each leaves.
        if (!m_endOfSequence.IsNull()) {
            shapeAs(true);
            std::tie(m_frontEnded, m_backEnded) = splitAtItems();
            shapeAs(false);
        }
        std::tie(m_frontOn, m_backOn) = splitAtItems();
        const std::size_t around =
            m_frontOn.size() + std::max(m_backOn.size(), m_endOfSequence.IsNull() ? 0 : m_backEnded.size());
        m_room = m_limit > around ? m_limit - around : 0;
    }
    const std::string item = m_item.str();
    m_item.str(std::string());
    if (m_full)
        return;
    if (m_taken + item.size() > m_room) {
        m_full = true;
        m_refusedLength = m_frontOn.size() + m_backOn.size() + m_taken + item.size();
        return;
    }
    if (!m_endOfSequence.IsNull()) {
        // Whether the reply ends is known only once every item is in.
        m_held += item;
    } else {
        if (!m_beginStreamed) {
            m_ostr.write(m_frontOn.data(), static_cast<std::streamsize>(m_frontOn.size()));
            m_beginStreamed = true;
        }
        m_ostr.write(item.data(), static_cast<std::streamsize>(item.size()));
    }
    m_taken += item.size();
    ++m_items;
}

void PartialXMLPrint::newInstance(WXNSmrPtr<SOAPElement> parent, WXNSmrPtr<SOAPElement> instance)
{
    // A limited reply measures each item before it goes on.
    const bool measured = limited();
    if (measured || !m_beginStreamed) {
        m_isObjAndEpr = m_respType == WSManUtil::PULL_WITH_PATH_RSP;
        m_itemsElement = m_isObjAndEpr ? parent->getParent() : parent.Get();
        if (m_itemsElement == nullptr)
            return;
    }
    if (!measured && !m_beginStreamed) {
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
    if (measured)
        m_item.str(std::string());
    std::ostream& out = measured ? static_cast<std::ostream&>(m_item) : m_ostr;
    if (m_isObjAndEpr)
        parent->printXML(out, static_cast<size_t>(-1));
    else if (!item.IsNull())
        item->printXML(out, static_cast<size_t>(-1));
    SOAPElement::ChildVector& items = m_isObjAndEpr ? m_itemsElement->getChildElementVectorReference()
                                                    : parent->getChildElementVectorReference();
    if (!items.empty())
        items.pop_back();
    if (measured)
        offer();
}

std::ostream* PartialXMLPrint::itemStream(SOAPElement* itemsElement)
{
    if (m_hasXpath || m_isCQLFilter || itemsElement == nullptr)
        return nullptr;
    if (limited()) {
        m_itemsElement = itemsElement;
        m_item.str(std::string());
        return &m_item;
    }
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

void PartialXMLPrint::itemWritten()
{
    if (limited())
        offer();
}

void PartialXMLPrint::endOfInstances() {}

void PartialXMLPrint::endOfSequence()
{
    if (limited() && !m_frontOn.empty()) {
        // Nothing fits, or what does not fit cannot follow: the caller
        // answers its fault instead.
        if (m_full && (m_items == 0 || !m_mayStop))
            return;
        if (!m_endOfSequence.IsNull()) {
            const std::string& front = m_full ? m_frontOn : m_frontEnded;
            const std::string& back = m_full ? m_backOn : m_backEnded;
            m_ostr.write(front.data(), static_cast<std::streamsize>(front.size()));
            m_ostr.write(m_held.data(), static_cast<std::streamsize>(m_held.size()));
            m_ostr.write(back.data(), static_cast<std::streamsize>(back.size()));
            return;
        }
        if (!m_beginStreamed)
            m_ostr.write(m_frontOn.data(), static_cast<std::streamsize>(m_frontOn.size()));
        m_ostr.write(m_backOn.data(), static_cast<std::streamsize>(m_backOn.size()));
        return;
    }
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

#include "SOAPParser.h"

#include <algorithm>

#include "SOAPDefinitions.h"
#include "SOAPParser11.h"
#include "SOAPParser12.h"
#include "SOAPSenderFault.h"

const unsigned SOAPParser::ERROR_STATE;
const unsigned SOAPParser::NO_EVENT;

SOAPParser::SOAPParser() : m_currentState(0) {}

SOAPParser::~SOAPParser() {}

WXNSmrPtr<SOAPParser> SOAPParser::newInstance(int protocol)
{
    if (protocol == SOAPDefinitions::SOAP_1_1_PROTOCOL)
        return WXNSmrPtr<SOAPParser>(new SOAPParser11());
    if (protocol == SOAPDefinitions::SOAP_1_2_PROTOCOL)
        return WXNSmrPtr<SOAPParser>(new SOAPParser12());
    return WXNSmrPtr<SOAPParser>();
}

unsigned SOAPParser::translateEvent(const WXNSmrPtr<SOAPElement>&, bool)
{
    return 0;
}

WXNSmrPtr<SOAPElement> SOAPParser::makeElement(const WXNSmrPtr<SOAPQName>&)
{
    return WXNSmrPtr<SOAPElement>();
}

WXNSmrPtr<SOAPMessage> SOAPParser::getSOAPMessage()
{
    return WXNSmrPtr<SOAPMessage>();
}

void SOAPParser::setCurrentState(unsigned state)
{
    m_currentState = state;
}

void SOAPParser::insertTransitionTableEntry(int state, int event, int target,
                                            const WXNSmrPtr<SOAPStateHandlingBase>& handler, StateTable& table)
{
    stateTableEntry entry;
    entry.m_incommingEvent = static_cast<unsigned>(event);
    entry.m_handle = handler;
    entry.m_targetState = static_cast<unsigned>(target);
    // Rows of one state keep their insertion order.
    table.insert(static_cast<unsigned>(state), entry);
}

namespace {

bool stateBefore(const SOAPParser::StateTable::value_type& row, unsigned state) { return row.first < state; }
bool stateAfter(unsigned state, const SOAPParser::StateTable::value_type& row) { return state < row.first; }

}  // namespace

void SOAPParser::StateTable::insert(unsigned state, const stateTableEntry& entry)
{
    m_rows.insert(std::upper_bound(m_rows.begin(), m_rows.end(), state, stateAfter), value_type(state, entry));
}

std::pair<SOAPParser::StateTable::const_iterator, SOAPParser::StateTable::const_iterator>
SOAPParser::StateTable::equal_range(unsigned state) const
{
    const const_iterator first = std::lower_bound(m_rows.begin(), m_rows.end(), state, stateBefore);
    return std::make_pair(first, std::upper_bound(first, m_rows.end(), state, stateAfter));
}

void SOAPParser::dispatch(unsigned event, WXNSmrPtr<SOAPElement>& element, WXNSmrPtr<SOAPMessage>& message)
{
    if (event != NO_EVENT) {
        const std::pair<StateTable::const_iterator, StateTable::const_iterator> rows =
            m_stateTable.equal_range(m_currentState);
        setCurrentState(ERROR_STATE);
        for (StateTable::const_iterator row = rows.first; row != rows.second; ++row) {
            if (row->second.m_incommingEvent != event)
                continue;
            const stateTableEntry& entry = row->second;
            if (!entry.m_handle.IsNull())
                entry.m_handle->handleState(event, element, message);
            setCurrentState(entry.m_targetState);
            break;
        }
    }
    if (m_currentState == ERROR_STATE)
        raiseGrammarViolation(element, message);
}

void SOAPParser::raiseGrammarViolation(const WXNSmrPtr<SOAPElement>& element, const WXNSmrPtr<SOAPMessage>& message)
{
    setCurrentState(ERROR_STATE);
    const SOAPQName& name = *element->getQname();
    const SOAPString* prefix = name.getPrefix().Get();
    const SOAPString* uri = name.getUri().Get();
    const SOAPString p = prefix ? *prefix : SOAPString();
    const SOAPString text =
        "Could not recognize it as a valid request. Verify if you have missing mandatory elements, incorrect "
        "order or misplaced elements. QName=" +
        p + ":" + name.localNameRef() + ", " + p + "=" + (uri ? *uri : SOAPString());
    raiseSOAPSenderFault(SOAPException(text, 1, message->getSOAPMessageFactory()));
}

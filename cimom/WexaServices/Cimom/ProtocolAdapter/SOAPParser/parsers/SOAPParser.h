// SOAPParser: the table-driven engine every SOAP parser is built on. A
// derived parser sets its start state and inserts its rows (state, event,
// handler, target) in its constructor; dispatch runs one event: the first
// row of the current state for the event runs its handler, then moves to its
// target. State 12 is the error state and event 13 means no event; an event
// without a row raises the grammar-violation fault. One parse, one thread.
#ifndef SOAPPARSER_H
#define SOAPPARSER_H

#include <utility>
#include <vector>

#include "SOAPParserBase.h"
#include "SOAPStateHandlingBase.h"

class SOAPParser : public SOAPParserBase {
public:
    struct stateTableEntry {
        unsigned m_incommingEvent;
        WXNSmrPtr<SOAPStateHandlingBase> m_handle;
        unsigned m_targetState;
    };
    // The rows by state, those of one state in insertion order. A parser is
    // made per request, so its rows sit in one block rather than a node each.
    class StateTable {
    public:
        typedef std::pair<unsigned, stateTableEntry> value_type;
        typedef std::vector<value_type>::const_iterator const_iterator;

        void insert(unsigned state, const stateTableEntry& entry);
        std::pair<const_iterator, const_iterator> equal_range(unsigned state) const;
        size_t size() const { return m_rows.size(); }

    private:
        std::vector<value_type> m_rows;
    };

    static const unsigned ERROR_STATE = 12;
    static const unsigned NO_EVENT = 13;

    SOAPParser();
    virtual ~SOAPParser();

    // SOAP_1_1_PROTOCOL: a SOAPParser11, whose construction raises the SOAP
    // 1.1 VersionMismatch fault; SOAP_1_2_PROTOCOL: a SOAPParser12; else null.
    static WXNSmrPtr<SOAPParser> newInstance(int protocol);

    unsigned translateEvent(const WXNSmrPtr<SOAPElement>& element, bool isBeginTag) override;
    virtual WXNSmrPtr<SOAPElement> makeElement(const WXNSmrPtr<SOAPQName>& name);
    virtual WXNSmrPtr<SOAPMessage> getSOAPMessage();
    virtual void setCurrentState(unsigned state);
    unsigned getCurrentState() const { return m_currentState; }

    void insertTransitionTableEntry(int state, int event, int target,
                                    const WXNSmrPtr<SOAPStateHandlingBase>& handler, StateTable& table);
    void dispatch(unsigned event, WXNSmrPtr<SOAPElement>& element, WXNSmrPtr<SOAPMessage>& message);

    // Sets state 12 and throws the grammar-violation fault for element, in
    // the SOAP version of message.
    [[noreturn]] void raiseGrammarViolation(const WXNSmrPtr<SOAPElement>& element,
                                            const WXNSmrPtr<SOAPMessage>& message);

protected:
    StateTable m_stateTable;
    unsigned m_currentState;
};

#endif

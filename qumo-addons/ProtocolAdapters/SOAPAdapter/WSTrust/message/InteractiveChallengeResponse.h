// qumo::ws::trust::InteractiveChallengeResponse: a client's answers to the
// challenges of an earlier exchange (WS-Trust 1.4): its text and choice
// responses in document order, the ContextData that names the session and
// the Context of the response element around it. Filled by the request
// parser; one request.
#ifndef QUMO_WS_TRUST_INTERACTIVECHALLENGERESPONSE_H
#define QUMO_WS_TRUST_INTERACTIVECHALLENGERESPONSE_H

#include <vector>

#include "SOAPElement.h"
#include "SOAPTypes.h"

namespace qumo {
namespace ws {
namespace trust {

class InteractiveChallengeResponse {
public:
    class ChallengeResponse {
    public:
        enum Type { NO_TYPE = 0, TEXT_CHALLENGE = 1, CHOICE_CHALLENGE = 2 };
        explicit ChallengeResponse(const SOAPStringPtr& refid) : m_refid(refid) {}
        virtual ~ChallengeResponse() {}
        virtual Type getType() const { return NO_TYPE; }
        virtual SOAPStringPtr getRefId() const { return m_refid; }

    protected:
        SOAPStringPtr m_refid;
    };

    class TextChallengeResponse : public ChallengeResponse {
    public:
        TextChallengeResponse(const SOAPStringPtr& refid, const SOAPStringPtr& value)
            : ChallengeResponse(refid), m_value(value)
        {
        }
        Type getType() const override { return TEXT_CHALLENGE; }
        virtual SOAPStringPtr getValue() const { return m_value; }

    private:
        SOAPStringPtr m_value;
    };

    class ChoiceChallengeResponse : public ChallengeResponse {
    public:
        explicit ChoiceChallengeResponse(const SOAPStringPtr& refid) : ChallengeResponse(refid) {}
        Type getType() const override { return CHOICE_CHALLENGE; }
        virtual SOAPStringPtr getSelectedChoice() const { return m_refidSelectedChoice; }
        void setChoiceSelected(const SOAPStringPtr& choice) { m_refidSelectedChoice = choice; }

    private:
        SOAPStringPtr m_refidSelectedChoice;
    };

    typedef std::vector<WXNSmrPtr<ChallengeResponse> > ResponseVector;

    explicit InteractiveChallengeResponse(const WXNSmrPtr<SOAPElement>& element);
    virtual ~InteractiveChallengeResponse();

    void addChallengeResponse(const WXNSmrPtr<ChallengeResponse>& response);
    ResponseVector& getChallengeResponseVector() { return m_challengeResponses; }

    SOAPStringPtr getContext() const { return m_context; }
    void setContext(const SOAPStringPtr& context) { m_context = context; }
    SOAPStringPtr getContextDataRefId() const { return m_contextDataRefId; }
    void setContextDataRefId(const SOAPStringPtr& refId) { m_contextDataRefId = refId; }
    SOAPStringPtr getContextDataValue() const { return m_contextDataValue; }
    void setContextDataValue(const SOAPStringPtr& value) { m_contextDataValue = value; }

private:
    WXNSmrPtr<SOAPElement> m_requestSecurityTokenElement;
    ResponseVector m_challengeResponses;
    SOAPStringPtr m_context;
    SOAPStringPtr m_contextDataRefId;
    SOAPStringPtr m_contextDataValue;
};

}  // namespace trust
}  // namespace ws
}  // namespace qumo

#endif

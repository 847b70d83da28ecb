#include "InteractiveChallengeResponse.h"

namespace qumo {
namespace ws {
namespace trust {

InteractiveChallengeResponse::InteractiveChallengeResponse(const WXNSmrPtr<SOAPElement>& element)
    : m_requestSecurityTokenElement(element)
{
}

InteractiveChallengeResponse::~InteractiveChallengeResponse() {}

void InteractiveChallengeResponse::addChallengeResponse(const WXNSmrPtr<ChallengeResponse>& response)
{
    m_challengeResponses.push_back(response);
}

}  // namespace trust
}  // namespace ws
}  // namespace qumo

// com::vantor::pelk::tirsa::api::ind::IndicationQueue: delivers an
// indication, in the sender's thread, to the destination of every
// subscription in its session's subscription table whose filter selects it.
// No queue and no thread: send returns when the last subscription is done.
#ifndef COM_VANTOR_PELK_TIRSA_API_IND_INDICATIONQUEUE_H
#define COM_VANTOR_PELK_TIRSA_API_IND_INDICATIONQUEUE_H

#include <string>

namespace com::vantor::pelk::tirsa::api {
class ClassDef;
class Indication;
class SessionRef;
}  // namespace com::vantor::pelk::tirsa::api

namespace com::vantor::pelk::tirsa::api::ind {

class IndicationQueue {
public:
    static const char* const CLASS_NAME;                                  // "IndicationQueue"
    static const char* const subscriptionClassName;                       // "CIM_IndicationSubscription"
    static const char* const receiveIndicationMethodName;                 // "receiveIndication"
    static const char* const receiveIndicationMethodIndicationParamName;  // "indicationInstance"
    static const char* const receiveIndicationMethodSubsName;             // "subscription"

    static void send(Indication& indication);
    static const ClassDef& getSubscriptionClassDef(const SessionRef& session);

    IndicationQueue() = delete;
};

bool isWhitespace(char c);
// WQL's SourceInstance.Prop after a SourceInstance ISA Class test becomes
// CQL's SourceInstance.Class::Prop; the rest of the text is kept as written.
std::string translateWqlToCql(const std::string& query);

}  // namespace com::vantor::pelk::tirsa::api::ind

#endif

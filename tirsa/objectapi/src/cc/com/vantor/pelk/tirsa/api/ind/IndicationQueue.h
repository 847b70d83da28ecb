// com::vantor::pelk::tirsa::api::ind::IndicationQueue: delivers an
// indication, in the sender's thread, to the destination of every
// subscription in its session's subscription table whose filter selects it.
// No queue and no thread: send returns when the last subscription is done.
// sendAll hands over what one change raises at once: one walk of the
// subscriptions, each filter compiled once for all of them, and each of the
// object layer's own destinations handed what passes its filter in one
// call (IndicationReceiver::receiveAll), in the order given; a destination
// of another class has each indication by its method "receiveIndication".
// The rule of externally controlled filters (one delivery among them)
// holds for each indication.
#ifndef COM_VANTOR_PELK_TIRSA_API_IND_INDICATIONQUEUE_H
#define COM_VANTOR_PELK_TIRSA_API_IND_INDICATIONQUEUE_H

#include <string>

#include "com/vantor/pelk/bexl/mem/RcoRef.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace com::vantor::pelk::tirsa::api {
class ClassDef;
class Indication;
class SessionRef;
}  // namespace com::vantor::pelk::tirsa::api

namespace com::vantor::pelk::tirsa::api::ind {

class HandOff;

class IndicationQueue {
public:
    static const char* const CLASS_NAME;                                  // "IndicationQueue"
    static const char* const subscriptionClassName;                       // "CIM_IndicationSubscription"
    static const char* const receiveIndicationMethodName;                 // "receiveIndication"
    static const char* const receiveIndicationMethodIndicationParamName;  // "indicationInstance"
    static const char* const receiveIndicationMethodSubsName;             // "subscription"

    static void send(Indication& indication);
    // The indications, all of one session, handed over once; nothing when
    // the session has indications disabled or none are given. Bad cast for
    // a session that is not a provider session base; one of another
    // session, or no indication, fails with invalid parameter before any
    // is delivered.
    static void sendAll(const Value::InstanceVector& indications);
    // The same, each destination given a share of handOff (may be null),
    // which tells the sender once they are all handed on (HandOff.h); a
    // destination that fails has them retried later, and so do a session
    // with indications disabled and a hand-off behind a refusal on its
    // line, delivering none. Fails as sendAll does, before any
    // destination has a share.
    static void sendAll(const Value::InstanceVector& indications, const bexl::mem::RcoRef<HandOff>& handOff);
    static const ClassDef& getSubscriptionClassDef(const SessionRef& session);

    IndicationQueue() = delete;
};

bool isWhitespace(char c);
// WQL's SourceInstance.Prop after a SourceInstance ISA Class test becomes
// CQL's SourceInstance.Class::Prop; the rest of the text is kept as written.
std::string translateWqlToCql(const std::string& query);

}  // namespace com::vantor::pelk::tirsa::api::ind

#endif

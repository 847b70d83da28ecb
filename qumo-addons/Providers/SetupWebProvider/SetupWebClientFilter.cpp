// What a change of the client IP filters does to the client that posts it,
// as both sites' filter pages say it before the change and decide it when
// the change is posted: by the rule the loaded security manager's
// connection check decides by.
#include "SetupWebForm.h"

#include <mutex>

#include "CIMOMWebPageTools.h"
#include "WXNGenericHTTPIStream.h"
#include "WXNHTTPRequest.h"
#include "WXNSocket.h"
#include "WexaBaseException.h"

namespace qumo {
namespace webform {

ClientAdmission::Rules clientFilterRules()
{
    if (managerLacks("clientIPFilter"))
        return ClientAdmission::Rules{false, false};
    return ClientAdmission::Rules{true, true};
}

ClientAdmission::Connection requestConnection()
{
    ClientAdmission::Connection c{WXNString(), WXNString(), false, requestIsLoopback()};
    const RequestScope* scope = RequestScope::current();
    WXNGenericHTTPIStream* in = scope != nullptr ? scope->request().getContentStream() : nullptr;
    WXNSocket* socket = in != nullptr ? in->getSocket() : nullptr;
    if (socket == nullptr) {
        c.pointToPoint = in != nullptr && in->isPPP();
        return c;
    }
    c.peer = socket->getPeerIP();
    c.localEndpoint = ClientAdmission::endpointOf(*socket);
    c.pointToPoint = socket->isConnectionPPP();
    return c;
}

ClientAdmission::Reason verdictForThisClient(const ClientAdmission::Filters& after)
{
    return ClientAdmission::decide(clientFilterRules(), after, requestConnection());
}

WXNString clientSentence(ClientAdmission::Reason verdict, const WXNString& lead, const WXNString& address,
                         const WXNString& localEndpoint, const Texts& texts)
{
    typedef ClientAdmission::Reason R;
    WXNString sentence = lead + " (" + address + ") ";
    switch (verdict) {
        case R::Trusted:
            return sentence + texts("CLIENT_LISTED", "keeps its access: it is among the trusted clients.");
        case R::NotTrusted:
            return sentence + texts("CLIENT_CUT_OFF", "loses its access: it is not among the trusted clients, and "
                                                      "its next connection is refused.");
        case R::Quarantined:
            return sentence + "loses its access: local IP filtering quarantines the address it connects to, " +
                   localEndpoint + ", and its next connection is refused.";
        default:
            break;
    }
    const char* why = verdict == R::PointToPoint
                          ? "it is connected over a point-to-point link, which the client IP filter does not restrict"
                      : verdict == R::TrustedClientsUnapplied
                          ? "the security manager in use applies no client IP filter"
                      : verdict == R::LoopbackUnfiltered
                          ? "it connects over the loop-back interface, which the client IP filter does not restrict "
                            "while local IP filtering is off"
                          : "no filter restricts it";
    return sentence + texts("CLIENT_KEEPS", "keeps its access:") + " " + why + ".";
}

WXNString clientSentence(ClientAdmission::Reason verdict, const WXNString& lead,
                         const ClientAdmission::Connection& connection)
{
    return clientSentence(verdict, lead, connection.peer, connection.localEndpoint,
                          [](const char*, const char* english) { return WXNString(english); });
}

const char* const ConfirmLockOutField = "ConfirmLockOut";

WXNString lockOutUndoneBy()
{
    return "No page can undo it then for this client: to let clients in again, " + ClientAdmission::undoText() + ".";
}

WXNString lockedOutNotice()
{
    return "This client's next connection is refused: to let it in again, " + ClientAdmission::undoText() + ".";
}

FilterChange changeClientFilters(const WXNString& url, const std::function<ClientAdmission::Proposed()>& propose,
                                 const std::function<bool()>& apply)
{
    // The filters read, judged and changed by one change at a time, so that
    // none is judged on filters another is about to change.
    static std::mutex turn;
    std::lock_guard<std::mutex> hold(turn);
    FilterChange change{};
    change.verdict = verdictForThisClient(propose());
    change.locksOut = !ClientAdmission::admits(change.verdict);
    WXNString confirmed;
    CIMOMWebPageTools::ParseParameters(url, ConfirmLockOutField, confirmed);
    change.made = !change.locksOut || confirmed.equals("Yes");
    change.applied = change.made && apply();
    // What was made, partly or whole, as the next connection meets it.
    change.keptOut = false;
    if (change.made) {
        try {
            change.keptOut = !ClientAdmission::admits(verdictForThisClient(ClientAdmission::InForce()));
        } catch (const WexaBaseException&) {
            change.keptOut = change.applied && change.locksOut;
        }
    }
    return change;
}

}  // namespace webform
}  // namespace qumo

// ClientAdmission: the one rule by which a security manager's connection
// check lets a new connection in through the client IP filters, or keeps
// it out, and why. The managers' checks decide by it with the filters in
// force; a page that changes a filter asks it first what the change would
// do to the client that posts it, with the filters as the change would
// leave them.
//
// In order: a connection over a point-to-point link is let in where the
// manager exempts such links; a loop-back client is let in while local IP
// filtering is off; otherwise a client that is not among the trusted
// clients is kept out while IP filtering is on and the manager applies that
// list, and a connection to a quarantined local endpoint is kept out while
// local IP filtering is on; every other connection is let in.
//
// Stateless. The filters in force are read through their singletons,
// which lock themselves; a Proposed is a copy, owned by one thread.
#ifndef CLIENT_ADMISSION_H
#define CLIENT_ADMISSION_H

#include "WXNString.h"
#include "WXNValSlist.h"

class WXNSocket;

class ClientAdmission {
public:
    // What a security manager's connection check applies besides the
    // quarantine of local endpoints.
    struct Rules {
        bool trustedClients;  // the trusted-client list, while EnableIPFiltering is on
        bool pointToPoint;    // point-to-point links exempt
    };
    // The connection decided on, as the listener sees it.
    struct Connection {
        WXNString peer;           // the client's address
        WXNString localEndpoint;  // "address:port", "[v6 address]:port"
        bool pointToPoint;
        bool loopback;
    };
    // The local endpoint of an accepted connection, as the filters compare
    // it; empty when the socket has no address.
    static WXNString endpointOf(WXNSocket& connection);

    // The switches and lists a connection is decided by.
    class Filters {
    public:
        virtual ~Filters() = default;
        virtual bool clientFiltering() const = 0;
        virtual bool localFiltering() const = 0;
        // Asked only while the switch of the list is on.
        virtual bool trusts(const WXNString& peer) const = 0;
        virtual bool quarantines(const WXNString& localEndpoint) const = 0;
    };
    // The filters in force: the settings and the two filter singletons
    // (which raise WexaBaseException when their databases cannot be read).
    class InForce : public Filters {
    public:
        bool clientFiltering() const override;
        bool localFiltering() const override;
        bool trusts(const WXNString& peer) const override;
        bool quarantines(const WXNString& localEndpoint) const override;
    };
    // Filters as a change would leave them, the change not made: a copy of
    // the filters in force (inForce) or of given ones, changed by the same
    // rules as the filters' own operations.
    class Proposed : public Filters {
    public:
        Proposed(bool clientFiltering, const WXNValSlist<WXNString>& trusted, bool localFiltering,
                 const WXNValSlist<WXNString>& quarantined);
        static Proposed inForce();

        bool clientFiltering() const override { return _clientFiltering; }
        bool localFiltering() const override { return _localFiltering; }
        bool trusts(const WXNString& peer) const override;
        bool quarantines(const WXNString& localEndpoint) const override;

        void setClientFiltering(bool on) { _clientFiltering = on; }
        void setLocalFiltering(bool on) { _localFiltering = on; }
        void setTrusted(const WXNValSlist<WXNString>& trusted) { _trusted = trusted; }
        void trust(const WXNString& address);
        void distrust(const WXNString& address);
        void quarantine(const WXNString& endpoint);
        void release(const WXNString& endpoint);
        const WXNValSlist<WXNString>& trusted() const { return _trusted; }
        const WXNValSlist<WXNString>& quarantined() const { return _quarantined; }

    private:
        bool _clientFiltering;
        WXNValSlist<WXNString> _trusted;
        bool _localFiltering;
        WXNValSlist<WXNString> _quarantined;
    };

    // Why a connection is let in (the first four) or kept out.
    enum class Reason {
        PointToPoint,             // a point-to-point link, exempt
        TrustedClientsUnapplied,  // IP filtering on, but the manager applies no trusted-client list
        LoopbackUnfiltered,       // the loop-back interface while local IP filtering is off
        Trusted,                  // among the trusted clients
        Unfiltered,               // no filter restricts it
        NotTrusted,
        Quarantined
    };
    static Reason decide(const Rules& rules, const Filters& filters, const Connection& connection);
    static bool admits(Reason reason) { return reason != Reason::NotTrusted && reason != Reason::Quarantined; }

    // What a start says when the filters in force let no client in (but
    // over a point-to-point link): which switches and list do it and how
    // to undo it in the settings file; empty otherwise.
    static WXNString startWarning(const Rules& rules);
    // Writes startWarning, when there is one, to the server log and to the
    // console, as a start's warnings go: for a security manager's start.
    static void announceAtStart(const Rules& rules);
    // How to let every client in again without the pages: the switches to
    // set to false in the settings file, then a new start.
    static WXNString undoText();

private:
    ClientAdmission() = delete;
};

#endif

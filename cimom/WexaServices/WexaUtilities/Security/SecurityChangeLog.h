// SecurityChangeLog: one line for every change of an account, a role, a
// mapping, a setting or a certificate, naming what changed, who changed it
// and from which client. The lines go to the server log and, while
// "SecurityLoggingEnabled" holds, to the security change log (WXNLog's
// SECURITYCHANGELOG, "securitychanges.txt" beside the security log), a
// file of its own, so that no flood of login failures in the security log
// can roll them out.
//
// Who and where come from the request the change is made for: the server
// opens an Origin on the thread that serves it (a provider call, a page
// request) with the client's address and, when known, the account it was
// authenticated as. A change outside any request, such as the first
// administrator made at the first start, is the server's own.
//
// Thread-safety: any thread; an Origin belongs to its thread, and origins
// nest, the newest open being the one in force, whatever order they end in.
#ifndef SECURITY_CHANGE_LOG_H
#define SECURITY_CHANGE_LOG_H

#include <cstdint>

#include "WXNString.h"

class SecurityChangeLog {
public:
    // The change log's file, in the security log's directory.
    static const char* const FileName;  // "securitychanges.txt"

    class Origin {
    public:
        // An empty address or account is that of the origin it nests in.
        explicit Origin(const WXNString& address, const WXNString& account = WXNString());
        ~Origin();
        Origin(const Origin&) = delete;
        Origin& operator=(const Origin&) = delete;

        // The account the innermost origin's request acts as, once it is
        // known (a page's session, checked after the origin opened). No
        // effect outside an origin.
        static void actingAs(const WXNString& account);

    private:
        friend class SecurityChangeLog;
        WXNString _address;
        WXNString _account;
    };

    // For its scope, settings this thread changes are not logged: the
    // server's own record of a change already logged (which certificate
    // is installed).
    class Unlogged {
    public:
        Unlogged();
        ~Unlogged();
        Unlogged(const Unlogged&) = delete;
        Unlogged& operator=(const Unlogged&) = delete;
    };

    // Whether this thread serves a request: its changes are someone's.
    static bool inRequest();
    // The address of the client whose request this thread serves, as the
    // origin in force has it; empty outside one or where it is not known.
    static WXNString clientAddress();
    // A setting's value changed (from before; empty when it had none): in
    // a request, its line; a setting that may hold a secret is named
    // without its values. Nothing when the value stayed.
    static void settingChanged(const WXNString& category, const WXNString& name, const WXNString& before,
                               bool had, const WXNString& after);
    // Writes what changed (a sentence without its full stop, names given
    // through quoted), who changed it (the origin's account when empty)
    // and where from; not to the logs of leftOut (WXNLog's ids).
    static void record(const WXNString& what, const WXNString& who = WXNString(), uint32_t leftOut = 0);
    // The line record writes, for the origin in force.
    static WXNString line(const WXNString& what, const WXNString& who = WXNString());
    // A name from a request as a change line carries it: in double quotes,
    // escaped so that it can neither end the line nor pass for the
    // server's own text.
    static WXNString quoted(const WXNString& name);

private:
    SecurityChangeLog() = delete;
};

#endif

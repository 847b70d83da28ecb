// WXNAuditLog: the vocabulary of audit records handed to the environment's
// event log (WXNEMLog): the event code of an audited operation and its
// outcome, and the standard text of an access-denied record. Stateless;
// callable from any thread.
#ifndef WXNAUDITLOG_H
#define WXNAUDITLOG_H

#include <stdint.h>

#include "WXNString.h"

class WXNAuditLog {
public:
    // General codes, for operations without a code of their own.
    static constexpr uint32_t AUDIT_GENERAL_SUCCESS = 17920;
    static constexpr uint32_t AUDIT_GENERAL_FAILURE = 17984;

    WXNAuditLog();
    ~WXNAuditLog();

    // The code of the event name (compared ignoring ASCII case) for the
    // outcome; a name not in the table gives the general code.
    static uint32_t getEventCode(const WXNString& classMethod, bool success);
    static WXNString accessDeniedMessage(const WXNString& subject, const WXNString& resource,
                                         const WXNString& clientAddress);
};

#endif

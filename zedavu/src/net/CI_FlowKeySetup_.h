// The key set-up after a negotiation: the choice of encryption and key
// exchange, the Diffie-Hellman and clock exchanges, the site communication
// secret, and the insertion of the encryptor flow.
//
// The exchanges run in clear over the buffered head, right after both
// demarcation lines, and take no byte beyond their own from the flow below.
//
// Thread-safety: the group numbers are read-only after load; the site
// secret is computed once under its own lock and handed out as copies.
#ifndef CI_FLOWKEYSETUP__H
#define CI_FLOWKEYSETUP__H

#include <cstddef>
#include <cstdint>

#include "CI_FlowEncryptor_IF.h"
#include "CI_RedString_U.h"
#include "CI_String.h"
#include "dv_si_bignum.h"

class CI_AbsTime;
class CI_FlowBufferedHead_U;
class CI_FlowPhysical_U;

namespace CI_FlowKeySetup_ {

// Longest share a peer may send.
uint32_t const MaxShareLength = 102400;
// Whatever the encryptor asks for, the private exponent has at least this
// many random bytes.
size_t const minExponentBytes = 32;

// Runs the choice on a negotiated stack; appends the common key exchanges,
// my encryptions and "site secret," to properties, and inserts an
// encryptor directly above the physical flow (above the trace logger when
// there is one) unless clear text was chosen.
void setupEncryption(dv_bool_t initiator, CI_FlowBufferedHead_U* head, CI_FlowPhysical_U* physical,
                     CI_FlowEncryptor_IF::KeyExchange myKeyExchanges,
                     CI_FlowEncryptor_IF::Encryption myEncryptions,
                     CI_FlowEncryptor_IF::KeyExchange hisKeyExchanges,
                     CI_FlowEncryptor_IF::Encryption hisEncryptions, CI_String& properties);

// The Diffie-Hellman secret in word form.
CI_RedString_U DHExchange(CI_FlowBufferedHead_U* head, unsigned int keyBits);
// Reads one share message; its number (1 < y < p-1) goes into share, which
// must hold no digits. The caller destroys it.
void readShare(CI_FlowBufferedHead_U* head, si_bignum_t& share);
// The filler, the initiator's clock reading and the acceptor's: 41 bytes.
CI_RedString_U SitePlusTimeExchange(dv_bool_t initiator, CI_FlowBufferedHead_U* head);
void pasteLocalTimes(CI_RedString_U& keyBase, CI_AbsTime const& time);
void pasteRemoteTimes(CI_RedString_U& keyBase, CI_FlowBufferedHead_U* head);
// A copy of the 16-byte site communication secret.
CI_RedString_U siteCommSecret();
// The group prime, as the big-number facade holds it.
si_bignum_t const& DHprime();

}  // namespace CI_FlowKeySetup_

#endif

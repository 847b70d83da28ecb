// The fixed values that enter the keys derived from the site master key.
//
// None of them is a secret once the master key is; every program of one
// installation must use the same values, so they live in one place. Each is
// an array of exactly its length, without a terminating zero byte, except
// where a length says otherwise.
#ifndef CI_SITECONSTANTS_H
#define CI_SITECONSTANTS_H

#include <cstddef>

namespace CI_SiteConstants {

// Label of the key file's derivations (file key, application keys).
constexpr size_t SITE_LABEL_LENGTH = 8;
extern char const SITE_LABEL[SITE_LABEL_LENGTH + 1];  // with its zero byte

// Application identifiers of the authority's two crypto pointers and the
// third one reserved beside them.
constexpr size_t SECURE_APPLICATION_LENGTH = 23;
extern char const SECURE_APPLICATION[SECURE_APPLICATION_LENGTH + 1];
constexpr size_t AUTO_APPLICATION_LENGTH = 21;
extern char const AUTO_APPLICATION[AUTO_APPLICATION_LENGTH + 1];
constexpr size_t SNMPV3_APPLICATION_LENGTH = 6;
extern char const SNMPV3_APPLICATION[SNMPV3_APPLICATION_LENGTH + 1];
// The clear text of an automatic-credentials token.
constexpr size_t AUTO_MARKER_LENGTH = 6;
extern char const AUTO_MARKER[AUTO_MARKER_LENGTH + 1];

// Flows: the application identifier of the site communication secret, the
// block it encrypts, the filler of the clock exchange, and the labels of the
// two directions' keys.
constexpr size_t FLOW_APPLICATION_LENGTH = 23;
extern char const FLOW_APPLICATION[FLOW_APPLICATION_LENGTH + 1];
constexpr size_t SITE_BLOCK_LENGTH = 16;
extern unsigned char const SITE_BLOCK[SITE_BLOCK_LENGTH];
constexpr size_t CLOCK_FILLER_LENGTH = 25;
extern char const CLOCK_FILLER[CLOCK_FILLER_LENGTH + 1];
constexpr size_t INITIATOR_LABEL_LENGTH = 8;
extern char const INITIATOR_LABEL[INITIATOR_LABEL_LENGTH + 1];
constexpr size_t ACCEPTOR_LABEL_LENGTH = 9;
extern char const ACCEPTOR_LABEL[ACCEPTOR_LABEL_LENGTH + 1];
// Labels of the MAC keys of the two directions, beside the cipher keys.
constexpr size_t MAC_LABEL_LENGTH = 16;
extern char const INITIATOR_MAC_LABEL[MAC_LABEL_LENGTH + 1];
extern char const ACCEPTOR_MAC_LABEL[MAC_LABEL_LENGTH + 1];

}  // namespace CI_SiteConstants

#endif

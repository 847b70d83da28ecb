// The fixed values of the site key derivations, one place for all of them.
#include "net/CI_SiteConstants.h"

namespace CI_SiteConstants {

char const SITE_LABEL[] = "QumoSite";
char const SECURE_APPLICATION[] = "Qumo secure application";
char const AUTO_APPLICATION[] = "Qumo auto credentials";
char const SNMPV3_APPLICATION[] = "SNMPv3";
char const AUTO_MARKER[] = "AUTOK1";
char const FLOW_APPLICATION[] = "Qumo flow communication";
unsigned char const SITE_BLOCK[] = {'Q', 'u', 'm', 'o', ' ', 's', 'i', 't',
                                    'e', ' ', 'b', 'l', 'o', 'c', 'k', '!'};
char const CLOCK_FILLER[] = "Qumo clock exchange fill.";
char const INITIATOR_LABEL[] = "QumoI2A:";
char const ACCEPTOR_LABEL[] = "QumoA2I::";
char const INITIATOR_MAC_LABEL[] = "Qumo MAC I to A:";
char const ACCEPTOR_MAC_LABEL[] = "Qumo MAC A to I:";

// The declared lengths are part of the formats: keep them exact.
static_assert(sizeof SITE_LABEL == SITE_LABEL_LENGTH + 1, "site label");
static_assert(sizeof SECURE_APPLICATION == SECURE_APPLICATION_LENGTH + 1, "secure id");
static_assert(sizeof AUTO_APPLICATION == AUTO_APPLICATION_LENGTH + 1, "auto id");
static_assert(sizeof SNMPV3_APPLICATION == SNMPV3_APPLICATION_LENGTH + 1, "snmpv3 id");
static_assert(sizeof AUTO_MARKER == AUTO_MARKER_LENGTH + 1, "auto marker");
static_assert(sizeof FLOW_APPLICATION == FLOW_APPLICATION_LENGTH + 1, "flow id");
static_assert(sizeof SITE_BLOCK == SITE_BLOCK_LENGTH, "site block");
static_assert(sizeof CLOCK_FILLER == CLOCK_FILLER_LENGTH + 1, "clock filler");
static_assert(sizeof INITIATOR_LABEL == INITIATOR_LABEL_LENGTH + 1, "initiator label");
static_assert(sizeof ACCEPTOR_LABEL == ACCEPTOR_LABEL_LENGTH + 1, "acceptor label");
static_assert(sizeof INITIATOR_MAC_LABEL == MAC_LABEL_LENGTH + 1, "initiator MAC label");
static_assert(sizeof ACCEPTOR_MAC_LABEL == MAC_LABEL_LENGTH + 1, "acceptor MAC label");

}  // namespace CI_SiteConstants

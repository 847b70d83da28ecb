// Sends one indication a given number of times, one log line before each.
#ifndef COM_VANTOR_PELK_TIRSA_XMLREADER_DSF_INDICATIONCONTROL_H
#define COM_VANTOR_PELK_TIRSA_XMLREADER_DSF_INDICATIONCONTROL_H

#include <cstdint>
#include <string>

#include "com/vantor/pelk/tirsa/api/SessionRef.h"

namespace com::vantor::pelk::tirsa::api::ind {
class IndicationBase;
}

class DSF_IndicationControl {
public:
    // Neither argument is kept.
    DSF_IndicationControl(const com::vantor::pelk::tirsa::api::SessionRef& session,
                          const char* name);

    // Always 0; a count of 0 sends nothing.
    int InitiateIndicationDelivery(uint64_t count,
                                   com::vantor::pelk::tirsa::api::ind::IndicationBase& indication);

private:
    std::string text;
};

#endif

// tavra::ContentNegotiation: which of the media types the REST protocol
// writes (application/atom+xml, application/json) a request's Accept
// header takes, read as RFC 9110 (12.5.1) gives it: comma-separated media
// ranges in any letter case, "type/*" and "*/*" among them, each with an
// optional weight "q"; a weight of 0 refuses the type, and of the ranges
// that match a type the most specific one gives its weight. A range whose
// weight is not a qvalue is left out.
//
// Stateless; safe on any thread.
#ifndef TAVRA_CONTENT_NEGOTIATION_H
#define TAVRA_CONTENT_NEGOTIATION_H

#include "TavraHttpRequest.h"
#include "WXNString.h"

namespace tavra {

class ContentNegotiation {
public:
    static const char* const ATOM_MEDIA_TYPE;  // "application/atom+xml"
    static const char* const JSON_MEDIA_TYPE;  // "application/json"
    // What a refusal names: the media types the protocol writes.
    static const char* const WRITTEN_TYPES;

    // Whether the header takes the media type; an absent header takes any.
    static bool accepts(const WXNString* accept, const char* mediaType);
    // The representation the header takes: the type of the higher weight;
    // at equal weights one the header names itself before one a wildcard
    // takes, and of two it names, the one named first; where wildcards
    // alone take both, and without a header, JSON when the Content-Type
    // is JSON, else Atom. False when the header takes neither.
    static bool choose(const WXNString* accept, const WXNString* contentType,
                       TavraHttpRequest::RESOURCE_REPRESENTATION& chosen);
    // The representation of a body, and the answer's where the Accept
    // header leaves the choice open: JSON when the Content-Type names
    // JSON, else Atom.
    static TavraHttpRequest::RESOURCE_REPRESENTATION byContentType(const WXNString* contentType);

private:
    ContentNegotiation() = delete;
};

}  // namespace tavra

#endif

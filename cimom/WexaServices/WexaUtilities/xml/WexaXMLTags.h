// WexaXMLTags: the markup fragments that WexaDOMParser writes when it saves a
// document, as NUL-terminated UTF-16 texts for XMLFormatter.
#ifndef WEXA_XML_TAGS_H
#define WEXA_XML_TAGS_H

#include <xercesc/util/XercesDefs.hpp>

class WexaXMLTags
{
public:
    static const XMLCh gEndElement[];    // </
    static const XMLCh gStartPI[];       // <?
    static const XMLCh gEndPI[];         // ?>
    static const XMLCh gXMLDecl1[];      // <?xml version="
    static const XMLCh gXMLDecl2[];      // " encoding="
    static const XMLCh gXMLDecl3[];      // " standalone="
    static const XMLCh gXMLDecl4[];      // "?> CR LF
    static const XMLCh gStartCDATA[];    // <![CDATA[
    static const XMLCh gEndCDATA[];      // ]]>
    static const XMLCh gStartComment[];  // <!--
    static const XMLCh gEndComment[];    // -->
    static const XMLCh gStartDoctype[];  // <!DOCTYPE and a blank
    static const XMLCh gPublic[];        // PUBLIC "
    static const XMLCh gSystem[];        // SYSTEM "
    static const XMLCh gStartEntity[];   // <!ENTITY and a blank
    static const XMLCh gNotation[];      // NDATA "

private:
    WexaXMLTags();
};

#endif

#include "WexaXMLTags.h"

const XMLCh WexaXMLTags::gEndElement[] = u"</";
const XMLCh WexaXMLTags::gStartPI[] = u"<?";
const XMLCh WexaXMLTags::gEndPI[] = u"?>";
const XMLCh WexaXMLTags::gXMLDecl1[] = u"<?xml version=\"";
const XMLCh WexaXMLTags::gXMLDecl2[] = u"\" encoding=\"";
const XMLCh WexaXMLTags::gXMLDecl3[] = u"\" standalone=\"";
const XMLCh WexaXMLTags::gXMLDecl4[] = u"\"?>\r\n";
const XMLCh WexaXMLTags::gStartCDATA[] = u"<![CDATA[";
const XMLCh WexaXMLTags::gEndCDATA[] = u"]]>";
const XMLCh WexaXMLTags::gStartComment[] = u"<!--";
const XMLCh WexaXMLTags::gEndComment[] = u"-->";
const XMLCh WexaXMLTags::gStartDoctype[] = u"<!DOCTYPE ";
const XMLCh WexaXMLTags::gPublic[] = u"PUBLIC \"";
const XMLCh WexaXMLTags::gSystem[] = u"SYSTEM \"";
const XMLCh WexaXMLTags::gStartEntity[] = u"<!ENTITY ";
const XMLCh WexaXMLTags::gNotation[] = u"NDATA \"";

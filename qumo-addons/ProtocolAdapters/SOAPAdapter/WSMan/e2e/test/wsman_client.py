#!/usr/bin/python3
"""A WS-Management client for the end-to-end tests: sends envelopes in the
shapes DSP0226 clients send (SOAP 1.2, WS-Addressing, wsman headers) to the
server and checks each reply against what the test provider holds.

Usage: wsman_client.py URL USER PASSWORD
Prints one line per check ("ok <name>" or "FAIL <name>: <why>") and exits 1
when a check failed."""
import sys
import uuid

import requests
import urllib3
from lxml import etree

urllib3.disable_warnings()

S = "http://www.w3.org/2003/05/soap-envelope"
WSA = "http://schemas.xmlsoap.org/ws/2004/08/addressing"
WSMAN = "http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd"
WSEN = "http://schemas.xmlsoap.org/ws/2004/09/enumeration"
WSMID = "http://schemas.dmtf.org/wbem/wsman/identity/1/wsmanidentity.xsd"
XFER = "http://schemas.xmlsoap.org/ws/2004/09/transfer/"
ENUM = "http://schemas.xmlsoap.org/ws/2004/09/enumeration/"
CLASS = "http://schemas.dmtf.org/wbem/wscim/1/cim-schema/2/"
ALL = "http://schemas.dmtf.org/wbem/wscim/1/*"
CQL = "http://schemas.dmtf.org/wbem/cql/1/dsp0202.pdf"
XPATH = "http://www.w3.org/TR/1999/REC-xpath-19991116"
NS = "root/cxtest"

URL, USER, PASSWORD = sys.argv[1], sys.argv[2], sys.argv[3]
failures = []


def check(name, condition, why=""):
    if condition:
        print("ok " + name)
    else:
        print("FAIL %s: %s" % (name, why))
        failures.append(name)


def header(action, resource, selectors=None, extra="", wsa="wsa", wsman="wsman"):
    text = ('<%(a)s:To s:mustUnderstand="true">%(url)s</%(a)s:To>'
            '<%(m)s:ResourceURI s:mustUnderstand="true">%(resource)s</%(m)s:ResourceURI>'
            '<%(a)s:ReplyTo><%(a)s:Address s:mustUnderstand="true">'
            'http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous</%(a)s:Address></%(a)s:ReplyTo>'
            '<%(a)s:Action s:mustUnderstand="true">%(action)s</%(a)s:Action>'
            '<%(m)s:MaxEnvelopeSize s:mustUnderstand="true">512000</%(m)s:MaxEnvelopeSize>'
            '<%(a)s:MessageID>uuid:%(id)s</%(a)s:MessageID>'
            '<%(m)s:OperationTimeout>PT60.000S</%(m)s:OperationTimeout>') % {
                "a": wsa, "m": wsman, "url": URL, "resource": resource, "action": action,
                "id": uuid.uuid4()}
    if selectors is not None:
        text += "<%s:SelectorSet>" % wsman
        for name, value in selectors:
            text += '<%s:Selector Name="%s">%s</%s:Selector>' % (wsman, name, value, wsman)
        text += "</%s:SelectorSet>" % wsman
    return text + extra


def envelope(head, body="", wsa="wsa", wsman="wsman"):
    return ('<s:Envelope xmlns:s="%s" xmlns:%s="%s" xmlns:%s="%s" xmlns:wsen="%s">'
            '<s:Header>%s</s:Header><s:Body>%s</s:Body></s:Envelope>') % (
                S, wsa, WSA, wsman, WSMAN, WSEN, head, body)


def post(text, auth=True, content_type="application/soap+xml;charset=UTF-8"):
    reply = requests.post(URL, data=text.encode("utf-8"), headers={"Content-Type": content_type},
                          auth=(USER, PASSWORD) if auth else None, verify=False, timeout=60)
    try:
        root = etree.fromstring(reply.content.strip()) if reply.content.strip() else None
    except etree.XMLSyntaxError:
        root = None
    return reply, root


def widget(ident):
    return [("__cimnamespace", NS), ("Id", ident)]


def find_text(root, path):
    found = root.xpath(path, namespaces={"s": S, "wsman": WSMAN, "wsen": WSEN, "wsmid": WSMID})
    return [f.text if hasattr(f, "text") else str(f) for f in found]


def fault_subcode(root):
    if root is None:
        return None
    values = find_text(root, "//s:Fault/s:Code/s:Subcode/s:Value")
    return values[0].split(":")[-1] if values else None


# Identify needs no addressing headers.
reply, root = post('<s:Envelope xmlns:s="%s" xmlns:wsmid="%s"><s:Header/><s:Body><wsmid:Identify/>'
                   '</s:Body></s:Envelope>' % (S, WSMID))
check("identify", reply.status_code == 200 and root is not None and
      find_text(root, "//wsmid:IdentifyResponse/wsmid:ProtocolVersion"), reply.text)

# Without credentials the server asks for them.
reply, root = post(envelope(header(XFER + "Get", CLASS + "CX_Widget", widget("w1"))), auth=False)
check("no credentials", reply.status_code == 401, reply.status_code)

# Get, whole.
reply, root = post(envelope(header(XFER + "Get", CLASS + "CX_Widget", widget("w1"))))
ok = reply.status_code == 200 and root is not None
check("get w1", ok and find_text(root, "//*[local-name()='CX_Widget']/*[local-name()='Id']") == ["w1"]
      and find_text(root, "//*[local-name()='CX_Widget']/*[local-name()='Name']") == ["First widget"],
      reply.text)

# Get with prefixes of the client's own and with a default namespace.
reply, root = post(envelope(header(XFER + "Get", CLASS + "CX_Widget", widget("w1"), wsa="adr", wsman="mgmt"),
                            wsa="adr", wsman="mgmt"), )
check("own prefixes", reply.status_code == 200 and root is not None and
      find_text(root, "//*[local-name()='CX_Widget']/*[local-name()='Id']") == ["w1"], reply.text)
default_ns = ('<s:Envelope xmlns:s="%s" xmlns:wsa="%s"><s:Header>'
              '<wsa:To>%s</wsa:To><ResourceURI xmlns="%s">%sCX_Widget</ResourceURI>'
              '<wsa:ReplyTo><wsa:Address>http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous'
              '</wsa:Address></wsa:ReplyTo><wsa:Action>%sGet</wsa:Action>'
              '<wsa:MessageID>uuid:%s</wsa:MessageID><SelectorSet xmlns="%s">'
              '<Selector Name="__cimnamespace">%s</Selector><Selector Name="Id">w1</Selector></SelectorSet>'
              '</s:Header><s:Body/></s:Envelope>') % (S, WSA, URL, WSMAN, CLASS, XFER, uuid.uuid4(), WSMAN, NS)
reply, root = post(default_ns)
check("default namespace", reply.status_code == 200 and root is not None and
      find_text(root, "//*[local-name()='CX_Widget']/*[local-name()='Id']") == ["w1"], reply.text)

# Get of an XPath fragment.
fragment = '<wsman:FragmentTransfer s:mustUnderstand="true" Dialect="%s">Name</wsman:FragmentTransfer>' % XPATH
reply, root = post(envelope(header(XFER + "Get", CLASS + "CX_Widget", widget("w1"), extra=fragment)))
check("get fragment", reply.status_code == 200 and root is not None and
      find_text(root, "//wsman:XmlFragment/*[local-name()='Name']") == ["First widget"] and
      not find_text(root, "//*[local-name()='Size']"), reply.text)

# A query over all classes: one EnumerateResponse with every result.
query = ('<wsen:Enumerate><wsman:OptimizeEnumeration/><wsman:EnumerationMode>EnumerateObjectAndEPR'
         '</wsman:EnumerationMode><wsman:Filter Dialect="%s">SELECT * FROM CX_Gadget</wsman:Filter>'
         '</wsen:Enumerate>') % CQL
reply, root = post(envelope(header(ENUM + "Enumerate", ALL, [("__cimnamespace", NS)]), query))
# Each item is the fragment the query's select list makes, with its reference.
ids = sorted(find_text(root, "//wsman:Items/wsman:Item/wsman:XmlFragment/*[local-name()='Id']")) \
    if root is not None else []
refs = sorted(find_text(root, "//wsman:Item//wsman:Selector[@Name='Id']")) if root is not None else []
check("exec query", reply.status_code == 200 and ids == ["g1", "g2"] and refs == ["g1", "g2"] and
      find_text(root, "//wsen:EnumerateResponse/wsman:EndOfSequence") is not None and
      len(root.xpath("//wsman:EndOfSequence", namespaces={"wsman": WSMAN})) == 1, reply.text)

# Delete, then the instance is gone.
reply, root = post(envelope(header(XFER + "Delete", CLASS + "CX_Widget", widget("w3"))))
check("delete w3", reply.status_code == 200 and root is not None and fault_subcode(root) is None, reply.text)
reply, root = post(envelope(header(XFER + "Get", CLASS + "CX_Widget", widget("w3"))))
check("w3 gone", reply.status_code in (400, 500) and fault_subcode(root) is not None, reply.text)

# The fault table: (name, envelope, HTTP status, subcode).
faults = [
    ("action without a slash", envelope(header("Get", CLASS + "CX_Widget", widget("w1"))), 400,
     "ActionNotSupported"),
    ("missing Action", envelope(header(XFER + "Get", CLASS + "CX_Widget", widget("w1")).replace(
        "<wsa:Action s:mustUnderstand=\"true\">%sGet</wsa:Action>" % XFER, "")), 400,
     "InvalidMessageInformationHeader"),
    ("unknown enumeration mode", envelope(header(ENUM + "Enumerate", CLASS + "CX_Widget", [("__cimnamespace", NS)]),
                                          "<wsen:Enumerate><wsman:EnumerationMode>EnumerateAll"
                                          "</wsman:EnumerationMode></wsen:Enumerate>"), 400, "UnsupportedFeature"),
    ("query without filter", envelope(header(ENUM + "Enumerate", ALL, [("__cimnamespace", NS)]),
                                      "<wsen:Enumerate/>"), 400, "InternalError"),
    ("unknown instance", envelope(header(XFER + "Get", CLASS + "CX_Widget", widget("w9"))), 400,
     "DestinationUnreachable"),
    ("access denied", envelope(header(XFER + "Get", CLASS + "CX_Widget", widget("denied"))), 400, "AccessDenied"),
    ("unknown class", envelope(header(XFER + "Get", CLASS + "CX_Nothing", widget("w1"))), 400,
     "DestinationUnreachable"),
    ("unknown namespace", envelope(header(XFER + "Get", CLASS + "CX_Widget",
                                          [("__cimnamespace", "root/nowhere"), ("Id", "w1")])), 400,
     "DestinationUnreachable"),
    ("reply over MaxEnvelopeSize", envelope(header(XFER + "Get", CLASS + "CX_Widget", widget("w1")).replace(
        ">512000<", ">700<")), 400, "EncodingLimit"),
]
for name, text, status, subcode in faults:
    reply, root = post(text)
    check(name, reply.status_code == status and fault_subcode(root) == subcode,
          "%s %s" % (reply.status_code, reply.text))

# SOAP 1.1 is answered with its VersionMismatch fault.
reply, root = post('<e:Envelope xmlns:e="http://schemas.xmlsoap.org/soap/envelope/"><e:Body/></e:Envelope>')
check("SOAP 1.1", reply.status_code == 500 and b"VersionMismatch" in reply.content, reply.text)

sys.exit(1 if failures else 0)

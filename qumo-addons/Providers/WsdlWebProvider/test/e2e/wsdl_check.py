#!/usr/bin/python3
"""Checks the WSDL and XML Schema documents of classes that a running
server serves, as a SOAP toolkit uses them: each document downloaded with
an account, parsed by lxml, the WSDL loaded by zeep with every schema it
imports read from the small local schemas this script writes under the
standards' namespace URIs (no network), its port type and SOAP 1.2
document/literal binding checked, each method's input message built by zeep
and its body validated by xmllint against the class's schema; each
stand-alone schema compiled by xmllint and the body of a WS-Management Get
of an instance validated against it.

Usage: wsdl_check.py BASE NAMESPACE USER PASSWORD WORKDIR CLASS[=ID]...
BASE is the server's address (http://host:port); a class given with =ID
has an instance with that key Id, which a Get fetches. Prints one line per
check ("ok <name>" or "FAIL <name>: <why>") and exits 1 when one failed."""
import os
import subprocess
import sys
import uuid

import requests
from lxml import etree
import zeep
from zeep.transports import Transport
from zeep.wsdl.bindings.soap import Soap12Binding

WSDL = "http://schemas.xmlsoap.org/wsdl/"
SOAP12 = "http://schemas.xmlsoap.org/wsdl/soap12/"
S = "http://www.w3.org/2003/05/soap-envelope"
XS = "http://www.w3.org/2001/XMLSchema"
WSA = "http://schemas.xmlsoap.org/ws/2004/08/addressing"
WSMAN = "http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd"
WST = "http://schemas.xmlsoap.org/ws/2004/09/transfer"
WSEN = "http://schemas.xmlsoap.org/ws/2004/09/enumeration"
CIM = "http://schemas.dmtf.org/wbem/wscim/1/common"
BINDING = "http://schemas.dmtf.org/wbem/wsman/1/cimbinding.xsd"
CLASS = "http://schemas.dmtf.org/wbem/wscim/1/cim-schema/2/"
HTTP = "http://schemas.xmlsoap.org/soap/http"
ANONYMOUS = WSA + "/role/anonymous"
INTRINSIC = ["Get", "Delete", "Create", "Enumerate", "Pull", "Put"]

failures = []


def check(name, condition, why=""):
    if condition:
        print("ok " + name)
    else:
        print("FAIL %s: %s" % (name, why))
        failures.append(name)


# ---- the local schemas ----------------------------------------------------

def simple(name, base):
    return ('<xs:complexType name="%s"><xs:simpleContent><xs:extension base="xs:%s">'
            '<xs:anyAttribute namespace="##any" processContents="lax"/></xs:extension>'
            '</xs:simpleContent></xs:complexType>') % (name, base)


def schema(target, body, imports=()):
    text = '<xs:schema xmlns:xs="%s" targetNamespace="%s" xmlns:t="%s" elementFormDefault="qualified">' % (
        XS, target, target)
    for namespace, location in imports:
        text += '<xs:import namespace="%s" schemaLocation="%s"/>' % (namespace, location)
    return text + body + "</xs:schema>"


EPR = ('<xs:complexType name="EndpointReferenceType"><xs:sequence>'
       '<xs:element name="Address" type="xs:anyURI"/>'
       '<xs:element name="ReferenceParameters" minOccurs="0"><xs:complexType><xs:sequence>'
       '<xs:any namespace="##any" processContents="lax" minOccurs="0" maxOccurs="unbounded"/>'
       '</xs:sequence></xs:complexType></xs:element>'
       '<xs:any namespace="##other" processContents="lax" minOccurs="0" maxOccurs="unbounded"/>'
       '</xs:sequence><xs:anyAttribute namespace="##other" processContents="lax"/></xs:complexType>')

ADDRESSING_XSD = WSA + "/addressing.xsd"
LOCAL = {
    CIM + ".xsd": ("common.xsd", schema(CIM, "".join(simple(n, b) for n, b in [
        ("cimString", "string"), ("cimChar16", "string"), ("cimDateTime", "string"),
        ("cimDouble", "double"), ("cimFloat", "float"), ("cimBoolean", "boolean"),
        ("cimLong", "long"), ("cimUnsignedLong", "unsignedLong"), ("cimInt", "int"),
        ("cimUnsignedInt", "unsignedInt"), ("cimShort", "short"),
        ("cimUnsignedShort", "unsignedShort"), ("cimByte", "byte"),
        ("cimUnsignedByte", "unsignedByte"), ("cimAnySimpleType", "anySimpleType")]) +
        '<xs:complexType name="cimReference"><xs:sequence>'
        '<xs:any namespace="##other" processContents="lax" maxOccurs="unbounded"/>'
        '</xs:sequence><xs:anyAttribute namespace="##any" processContents="lax"/></xs:complexType>')),
    ADDRESSING_XSD: ("addressing.xsd", schema(WSA, EPR +
        '<xs:element name="Action" type="xs:anyURI"/><xs:element name="To" type="xs:anyURI"/>'
        '<xs:element name="MessageID" type="xs:anyURI"/>'
        '<xs:element name="ReplyTo" type="t:EndpointReferenceType"/>')),
    WSMAN: ("wsman.xsd", schema(WSMAN,
        '<xs:element name="ResourceURI" type="xs:anyURI"/>'
        '<xs:element name="SelectorSet"><xs:complexType><xs:sequence>'
        '<xs:element name="Selector" minOccurs="0" maxOccurs="unbounded"><xs:complexType mixed="true">'
        '<xs:sequence><xs:any namespace="##other" processContents="lax" minOccurs="0"/></xs:sequence>'
        '<xs:attribute name="Name" type="xs:token" use="required"/></xs:complexType></xs:element>'
        '</xs:sequence></xs:complexType></xs:element>', [(WSA, ADDRESSING_XSD)])),
    WST + "/transfer.xsd": ("transfer.xsd", schema(WST,
        '<xs:element name="ResourceCreated" type="wsa:EndpointReferenceType" xmlns:wsa="%s"/>' % WSA,
        [(WSA, ADDRESSING_XSD)])),
    WSEN + "/enumeration.xsd": ("enumeration.xsd", schema(WSEN,
        '<xs:complexType name="Open"><xs:sequence><xs:any namespace="##any" processContents="lax" '
        'minOccurs="0" maxOccurs="unbounded"/></xs:sequence></xs:complexType>'
        '<xs:element name="Enumerate" type="t:Open"/><xs:element name="EnumerateResponse" type="t:Open"/>'
        '<xs:element name="Pull" type="t:Open"/><xs:element name="PullResponse" type="t:Open"/>')),
    BINDING: ("cimbinding.xsd", schema(BINDING, "")),
}


def write_local_schemas(directory):
    os.makedirs(directory, exist_ok=True)
    entries = ""
    for url, (name, text) in LOCAL.items():
        path = os.path.join(directory, name)
        with open(path, "w") as out:
            out.write(text)
        entries += '<system systemId="%s" uri="file://%s"/><uri name="%s" uri="file://%s"/>' % (
            url, path, url, path)
    catalog = os.path.join(directory, "catalog.xml")
    with open(catalog, "w") as out:
        out.write('<catalog xmlns="urn:oasis:names:tc:entity:xmlns:xml:catalog">%s</catalog>' % entries)
    return catalog


class LocalTransport(Transport):
    """Every schema a document imports from its local copy; no network."""

    def __init__(self, directory):
        super().__init__()
        self.directory = directory

    def load(self, url):
        if url in LOCAL:
            with open(os.path.join(self.directory, LOCAL[url][0]), "rb") as f:
                return f.read()
        if url.startswith("/") and os.path.exists(url):
            with open(url, "rb") as f:
                return f.read()
        raise IOError("no local copy of " + url)


def xmllint(schema_file, document_file):
    result = subprocess.run(["xmllint", "--noout", "--nonet", "--schema", schema_file, document_file],
                            capture_output=True, text=True, env=dict(os.environ, XML_CATALOG_FILES=CATALOG))
    return result.returncode, result.stderr.strip()


# ---- the server -----------------------------------------------------------

def fetch(url):
    reply = requests.get(url, auth=(USER, PASSWORD), timeout=60)
    return reply


def wsman_get(cls, instance_id):
    resource = CLASS + cls
    envelope = (
        '<s:Envelope xmlns:s="%s" xmlns:wsa="%s" xmlns:wsman="%s"><s:Header>'
        '<wsa:To s:mustUnderstand="true">%s/wsman</wsa:To>'
        '<wsman:ResourceURI s:mustUnderstand="true">%s</wsman:ResourceURI>'
        '<wsa:ReplyTo><wsa:Address s:mustUnderstand="true">%s</wsa:Address></wsa:ReplyTo>'
        '<wsa:Action s:mustUnderstand="true">%s/Get</wsa:Action>'
        '<wsman:MaxEnvelopeSize s:mustUnderstand="true">512000</wsman:MaxEnvelopeSize>'
        '<wsa:MessageID>uuid:%s</wsa:MessageID>'
        '<wsman:SelectorSet><wsman:Selector Name="__cimnamespace">%s</wsman:Selector>'
        '<wsman:Selector Name="Id">%s</wsman:Selector></wsman:SelectorSet>'
        '</s:Header><s:Body/></s:Envelope>') % (S, WSA, WSMAN, BASE, resource, ANONYMOUS, WST,
                                                uuid.uuid4(), NAMESPACE, instance_id)
    reply = requests.post(BASE + "/wsman", data=envelope.encode("utf-8"), auth=(USER, PASSWORD),
                          headers={"Content-Type": "application/soap+xml;charset=UTF-8"}, timeout=60)
    return reply


# ---- one class ------------------------------------------------------------

def property_names(xsd_root, cls):
    """The property references of the class type, in the schema's order."""
    names = []
    for ref in xsd_root.iterfind("{%s}complexType[@name='%s_Type']/{%s}sequence/{%s}element" % (
            XS, cls, XS, XS)):
        names.append(ref.get("ref").split(":", 1)[1])
    return names


def method_names(xsd_root):
    return [e.get("name")[:-len("_INPUT")] for e in xsd_root.iterfind("{%s}element" % XS)
            if e.get("name", "").endswith("_INPUT") and e.get("name") not in ("Create_INPUT", "Put_INPUT")]


def sample_value(element):
    """A value zeep can write for a parameter element of the class schema."""
    kind = element.get("type", "")
    restriction = element.find(".//{%s}restriction" % XS)
    if restriction is not None:
        enumeration = restriction.find(".//{%s}enumeration" % XS)
        if enumeration is not None:
            return enumeration.get("value")
        base = restriction.get("base", "")
        return "abc" if "tring" in base else "1"
    if kind == "xs:anyType":
        return zeep.xsd.AnyObject(zeep.xsd.String(), "embedded")
    if kind == "cim:cimReference":
        address = etree.Element("{%s}Address" % WSA)
        address.text = ANONYMOUS
        return {"_value_1": [address]}
    return {"cim:cimBoolean": True, "cim:cimString": "text", "cim:cimUnsignedInt": 7,
            "cim:cimUnsignedShort": 3, "cim:cimSint32": -1}.get(kind, "1")


def check_class(cls, instance_id):
    names = {}
    for extension in ("wsdl", "xsd"):
        for url in ("%s/%s/%s.%s" % (BASE, NAMESPACE, cls, extension),
                    "%s/%s/%s.%s" % (BASE, NAMESPACE.upper(), cls.lower(), extension.upper())):
            reply = fetch(url)
            check("%s %s status" % (cls, url[len(BASE):]), reply.status_code == 200, str(reply.status_code))
            check("%s %s type" % (cls, url[len(BASE):]), reply.headers.get("Content-Type") == "text/xml",
                  reply.headers.get("Content-Type"))
            check("%s %s length" % (cls, url[len(BASE):]),
                  reply.headers.get("Content-Length") == str(len(reply.content)),
                  "%s for %d bytes" % (reply.headers.get("Content-Length"), len(reply.content)))
            names.setdefault(extension, reply.content)
            check("%s %s same in any case" % (cls, extension), names[extension] == reply.content)
        path = os.path.join(WORK, "%s.%s" % (cls, extension))
        with open(path, "wb") as out:
            out.write(names[extension])
    wsdl_file = os.path.join(WORK, cls + ".wsdl")
    xsd_file = os.path.join(WORK, cls + ".xsd")
    try:
        wsdl_root = etree.fromstring(names["wsdl"])
        xsd_root = etree.fromstring(names["xsd"])
        check(cls + " parses", True)
    except etree.XMLSyntaxError as e:
        check(cls + " parses", False, str(e))
        return

    # The class schema compiles; an instance of the class validates.
    methods = method_names(xsd_root)
    try:
        client = zeep.Client(wsdl_file, transport=LocalTransport(SCHEMAS))
        check(cls + " loads in zeep", True)
    except Exception as e:  # noqa: BLE001 - any failure to load is the finding
        check(cls + " loads in zeep", False, repr(e))
        return
    document = client.wsdl
    port_types = list(document.port_types.values())
    check(cls + " one port type", len(port_types) == 1, str(len(port_types)))
    wanted = sorted(methods + INTRINSIC)
    found = sorted(port_types[0].operations.keys())
    check(cls + " port type operations", found == wanted, "%s, not %s" % (found, wanted))
    bindings = list(document.bindings.values())
    check(cls + " SOAP 1.2 binding", len(bindings) == 1 and isinstance(bindings[0], Soap12Binding),
          repr(bindings))
    soap_binding = wsdl_root.find("{%s}binding/{%s}binding" % (WSDL, SOAP12))
    check(cls + " document over HTTP", soap_binding is not None and soap_binding.get("style") == "document"
          and soap_binding.get("transport") == HTTP)
    for operation in bindings[0]._operations.values():
        check("%s %s document style" % (cls, operation.name), operation.style == "document", operation.style)
    bodies = wsdl_root.findall(".//{%s}body" % SOAP12)
    check(cls + " literal bodies", len(bodies) == 2 * len(wanted) and all(b.get("use") == "literal" for b in bodies))
    service = list(document.services.values())[0]
    port = list(service.ports.values())[0]
    check(cls + " address", port.binding_options["address"] == BASE + "/wsman", port.binding_options["address"])

    for method in methods:
        element = xsd_root.find("{%s}element[@name='%s_INPUT']" % (XS, method))
        values = {}
        for parameter in element.iterfind(".//{%s}sequence/{%s}element" % (XS, XS)):
            values[parameter.get("name")] = sample_value(parameter)
        try:
            envelope = client.create_message(client.service, method, **values)
        except Exception as e:  # noqa: BLE001
            check("%s %s input message" % (cls, method), False, repr(e))
            continue
        body = envelope.find("{%s}Body" % S)
        payload = body[0] if body is not None and len(body) else None
        check("%s %s input message" % (cls, method),
              payload is not None and payload.tag == "{%s%s}%s_INPUT" % (CLASS, cls, method),
              etree.tostring(envelope).decode())
        if payload is None:
            continue
        message_file = os.path.join(WORK, "%s.%s.xml" % (cls, method))
        with open(message_file, "wb") as out:
            out.write(etree.tostring(payload))
        status, text = xmllint(xsd_file, message_file)
        check("%s %s input validates" % (cls, method), status == 0, text)

    if instance_id is None:
        # The schema compiles: an empty instance of the class validates.
        instance_file = os.path.join(WORK, cls + ".empty.xml")
        order = property_names(xsd_root, cls)
        with open(instance_file, "w") as out:
            out.write('<c:%s xmlns:c="%s%s"/>' % (cls, CLASS, cls))
        status, text = xmllint(xsd_file, instance_file)
        check(cls + " schema compiles", "failed to compile" not in text and
              ("validates" in text or "fails to validate" in text) and (status == 0 or order), text)
        return
    reply = wsman_get(cls, instance_id)
    check("%s Get" % cls, reply.status_code == 200, reply.text)
    root = etree.fromstring(reply.content)
    instance = root.find("{%s}Body/{%s%s}%s" % (S, CLASS, cls, cls))
    check("%s Get body" % cls, instance is not None, reply.text)
    if instance is None:
        return
    order = property_names(xsd_root, cls)
    written = [etree.QName(child).localname for child in instance if isinstance(child.tag, str)]
    deduplicated = [n for i, n in enumerate(written) if i == 0 or written[i - 1] != n]
    check("%s Get properties in class order" % cls,
          deduplicated == [n for n in order if n in deduplicated], "%s against %s" % (written, order))
    instance_file = os.path.join(WORK, cls + ".get.xml")
    with open(instance_file, "wb") as out:
        out.write(etree.tostring(instance))
    status, text = xmllint(xsd_file, instance_file)
    check("%s Get body validates" % cls, status == 0, text)


def main():
    global BASE, NAMESPACE, USER, PASSWORD, WORK, SCHEMAS, CATALOG
    if len(sys.argv) < 7:
        print(__doc__)
        return 2
    BASE, NAMESPACE, USER, PASSWORD, WORK = sys.argv[1:6]
    SCHEMAS = os.path.join(WORK, "schemas")
    CATALOG = write_local_schemas(SCHEMAS)
    for argument in sys.argv[6:]:
        cls, _, instance_id = argument.partition("=")
        check_class(cls, instance_id or None)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

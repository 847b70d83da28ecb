#!/usr/bin/python3
"""A WS-Management client for the end-to-end tests: sends envelopes in the
shapes DSP0226 command-line clients send (SOAP 1.2, WS-Addressing of August
2004, the wsman namespace of 2005/06 with MaxEnvelopeSize mustUnderstand,
OperationTimeout and SelectorSet) to the server, checks each reply against
what the test providers hold, and checks the values of each instance
against what wbemcli reads over CIM-XML from the same server.

Usage: wsman_client.py URL USER PASSWORD
URL is the WS-Management address (scheme://host:port/wsman); wbemcli talks
to the same host and port. Prints one line per check ("ok <name>" or
"FAIL <name>: <why>") and exits 1 when a check failed."""
import os
import re
import subprocess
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
WXF = "http://schemas.xmlsoap.org/ws/2004/09/transfer"
XFER = WXF + "/"
ENUM = WSEN + "/"
BINDING = "http://schemas.dmtf.org/wbem/wsman/1/cimbinding.xsd"
# DSP0227: a class's resource URI, and the namespace of its instances.
CLASS = "http://schemas.dmtf.org/wbem/wscim/1/cim-schema/2/"
REPLY_CLASS = CLASS
ALL = "http://schemas.dmtf.org/wbem/wscim/1/*"
CQL = "http://schemas.dmtf.org/wbem/cql/1/dsp0202.pdf"
WQL = "http://schemas.microsoft.com/wbem/wsman/1/WQL"
WSA10 = "http://www.w3.org/2005/08/addressing"
BINDING_NS = "http://schemas.dmtf.org/wbem/wsman/1/cimbinding.xsd"
XPATH = "http://www.w3.org/TR/1999/REC-xpath-19991116"
SELECTOR_FILTER = "http://schemas.dmtf.org/wbem/wsman/1/wsman/SelectorFilter"
ASSOCIATION_FILTER = "http://schemas.dmtf.org/wbem/wsman/1/cimbinding/associationFilter"
ANONYMOUS = "http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous"
XSI = "http://www.w3.org/2001/XMLSchema-instance"
NS = "root/cxtest"
TOOLS = "root/wsmtest"
NAMES = {"s": S, "wsa": WSA, "wsman": WSMAN, "wsen": WSEN, "wsmid": WSMID, "wxf": WXF}

URL, USER, PASSWORD = sys.argv[1], sys.argv[2], sys.argv[3]
BASE = URL.rsplit("/", 1)[0]
failures = []


def check(name, condition, why=""):
    if condition:
        print("ok " + name)
    else:
        print("FAIL %s: %s" % (name, why))
        failures.append(name)


# ---- requests -------------------------------------------------------------

def selector_set(selectors, wsman="wsman"):
    return "<%s:SelectorSet>%s</%s:SelectorSet>" % (wsman, "".join(
        '<%s:Selector Name="%s">%s</%s:Selector>' % (wsman, n, v, wsman) for n, v in selectors), wsman)


def header(action, resource, selectors=None, extra="", wsa="wsa", wsman="wsman", size="512000"):
    text = ('<%(a)s:To s:mustUnderstand="true">%(url)s</%(a)s:To>'
            '<%(m)s:ResourceURI s:mustUnderstand="true">%(resource)s</%(m)s:ResourceURI>'
            '<%(a)s:ReplyTo><%(a)s:Address s:mustUnderstand="true">%(anonymous)s</%(a)s:Address></%(a)s:ReplyTo>'
            '<%(a)s:Action s:mustUnderstand="true">%(action)s</%(a)s:Action>'
            '<%(m)s:MaxEnvelopeSize s:mustUnderstand="true">%(size)s</%(m)s:MaxEnvelopeSize>'
            '<%(a)s:MessageID>uuid:%(id)s</%(a)s:MessageID>'
            '<%(m)s:Locale xml:lang="en-US" s:mustUnderstand="false"/>'
            '<%(m)s:OperationTimeout>PT60.000S</%(m)s:OperationTimeout>') % {
                "a": wsa, "m": wsman, "url": URL, "resource": resource, "action": action, "size": size,
                "anonymous": ANONYMOUS, "id": uuid.uuid4()}
    if selectors is not None:
        text += selector_set(selectors, wsman)
    return text + extra


def envelope(head, body="", wsa="wsa", wsman="wsman"):
    return ('<s:Envelope xmlns:s="%s" xmlns:%s="%s" xmlns:%s="%s" xmlns:wsen="%s" xmlns:wsmb="%s">'
            '<s:Header>%s</s:Header><s:Body>%s</s:Body></s:Envelope>') % (
                S, wsa, WSA, wsman, WSMAN, WSEN, BINDING, head, body)


REPLY_DIR = os.environ.get("WSMAN_REPLY_DIR")
# What the namespace check of every reply found wrong, one line each.
namespace_problems = []
checked_replies = [0]


def fault_action(root):
    """The Action DSP0226 gives a fault: the fault action of the
    standard its subcode belongs to; a WS-Addressing fault, or one
    without a subcode, takes the request's WS-Addressing fault action."""
    value = find(root, "//s:Fault/s:Code/s:Subcode/s:Value")
    if value and ":" in (value[0].text or ""):
        uri = value[0].nsmap.get(value[0].text.split(":", 1)[0])
        actions = {WSMAN: "http://schemas.dmtf.org/wbem/wsman/1/wsman/fault",
                   WSEN: "http://schemas.xmlsoap.org/ws/2004/09/enumeration/fault",
                   "http://schemas.xmlsoap.org/ws/2004/09/transfer": "http://schemas.xmlsoap.org/ws/2004/09/transfer/fault"}
        if uri in actions:
            return actions[uri]
    return WSA + "/fault"


def check_reply_namespaces(text, reply, root):
    """Each reply against DSP0226 and DSP0227: SOAP 1.2; wsa:Action,
    wsa:MessageID and wsa:RelatesTo (the request's MessageID) in the
    request's WS-Addressing version (August 2004), which is the only one the
    reply declares; the WS-Management elements in the DSP0226 namespace; an
    instance element in its class's DSP0227 namespace; resource URIs under
    the DSP0227 prefix; references addressed to this service; no CIM-XML
    operation header."""
    def problem(why):
        namespace_problems.append("reply %d: %s" % (checked_replies[0], why))
    checked_replies[0] += 1
    if "CIMOperation" in reply.headers:
        problem("CIMOperation header " + reply.headers["CIMOperation"])
    if root is None or root.tag != "{%s}Envelope" % S:
        problem("no SOAP 1.2 envelope")
        return
    sent = re.search(r":MessageID>([^<]*)<", text)
    head = [c for c in find(root, "/s:Envelope/s:Header/*") if isinstance(c.tag, str)]
    action = [c for c in head if c.tag == "{%s}Action" % WSA]
    message_id = [c for c in head if c.tag == "{%s}MessageID" % WSA]
    relates = [c for c in head if c.tag == "{%s}RelatesTo" % WSA]
    if len(action) != 1 or not (action[0].text or "").strip():
        problem("wsa:Action missing")
    elif find(root, "//s:Fault") and action[0].text != fault_action(root):
        problem("fault action " + action[0].text)
    if len(message_id) != 1 or not (message_id[0].text or "").startswith("uuid:"):
        problem("wsa:MessageID missing")
    if sent and sent.group(1) and (len(relates) != 1 or relates[0].text != sent.group(1)):
        problem("wsa:RelatesTo is not %s" % sent.group(1))
    for element in root.iter():
        if not isinstance(element.tag, str):
            continue
        if WSA10 in element.nsmap.values() or element.tag.startswith("{%s}" % WSA10):
            problem("the 2005/08 addressing namespace in %s" % element.tag)
            break
    for element in root.iter():
        if isinstance(element.tag, str) and "wsman" in element.tag and "wsman/1/wsman.xsd" not in element.tag \
                and "cimbinding" not in element.tag and "identity" not in element.tag:
            problem("WS-Management element %s outside DSP0226" % element.tag)
    for uri in find_text(root, "//wsman:ResourceURI"):
        if uri != ALL and not uri.startswith(CLASS):
            problem("resource URI %s not under %s" % (uri, CLASS))
    for address in find_text(root, "/s:Envelope/s:Body//wsa:Address"):
        if address != URL:
            problem("reference address %s, not %s" % (address, URL))
    # A reference value is an endpoint reference itself; only enumeration
    # items, an Item's reference and selectors hold an EndpointReference.
    for wrapped in find(root, "/s:Envelope/s:Body//wsa:EndpointReference"):
        holder = wrapped.getparent()
        if local(holder.tag) not in ("Items", "Item", "Selector"):
            problem("EndpointReference inside %s" % holder.tag)
    protocols = (S, WSA, WSMAN, WSEN, WXF, WSMID)
    instances = [c for c in find(root, "/s:Envelope/s:Body/*")
                 if isinstance(c.tag, str) and etree.QName(c).namespace not in protocols]
    instances += instance_items(root)
    for item in instances:
        name = local(item.tag)
        if name.endswith("_OUTPUT") or name == "XmlFragment":
            continue
        if etree.QName(item).namespace != CLASS + name:
            problem("instance %s in namespace %s" % (name, etree.QName(item).namespace))


def post(text, auth=None):
    """The reply and its parsed body; with WSMAN_REPLY_DIR set, each reply
    body is kept there for the caller's schema check. Every reply but the
    401 pages goes through the namespace check."""
    reply = requests.post(URL, data=text.encode("utf-8"),
                          headers={"Content-Type": "application/soap+xml;charset=UTF-8"},
                          auth=auth if auth is not None else (USER, PASSWORD), verify=False, timeout=60)
    if REPLY_DIR:
        post.count = getattr(post, "count", 0) + 1
        with open(os.path.join(REPLY_DIR, "%03d.xml" % post.count), "wb") as out:
            out.write(reply.content)
    try:
        root = etree.fromstring(reply.content.strip()) if reply.content.strip() else None
    except etree.XMLSyntaxError:
        root = None
    if reply.status_code != 401 and "Identify" not in text:
        check_reply_namespaces(text, reply, root)
    return reply, root


def find(root, path):
    return root.xpath(path, namespaces=NAMES) if root is not None else []


def find_text(root, path):
    return [f.text if hasattr(f, "text") else str(f) for f in find(root, path)]


def fault_subcode(root):
    values = find_text(root, "//s:Fault/s:Code/s:Subcode/s:Value")
    return values[0].split(":")[-1] if values else None


def epr(resource, selectors):
    return ('<wsa:Address>%s</wsa:Address><wsa:ReferenceParameters><wsman:ResourceURI>%s</wsman:ResourceURI>%s'
            '</wsa:ReferenceParameters>') % (ANONYMOUS, resource, selector_set(selectors))


def widget(ident):
    return [("__cimnamespace", NS), ("Id", ident)]


def tool(ident):
    return [("__cimnamespace", TOOLS), ("Id", ident)]


# ---- reading replies ------------------------------------------------------

def local(tag):
    return etree.QName(tag).localname


def values_of(element):
    """An instance element as {property: [texts]}: an array is a run of
    same-named elements; a nil value reads as None; a value wrapped in one
    element (a date-time) reads as its text."""
    found = {}
    for child in element:
        if not isinstance(child.tag, str):
            continue
        if child.get("{%s}nil" % XSI) == "true":
            value = None
        elif len(child):
            value = child[0].text
        else:
            value = child.text or ""
        found.setdefault(local(child.tag), []).append(value)
    return found


def selectors_of(reference):
    return {s.get("Name"): s.text for s in find(reference, ".//wsman:Selector")}


def reference_of(element):
    """A reference-valued element read as WS-Management client libraries
    read one (the element is the endpoint reference: its own wsa:Address
    and wsa:ReferenceParameters children): (address, resource URI,
    {selector: text}), or None when the element holds no Address of its
    own."""
    address = find_text(element, "wsa:Address")
    parameters = find(element, "wsa:ReferenceParameters")
    if len(address) != 1 or len(parameters) != 1:
        return None
    selectors = {s.get("Name"): s.text for s in find(parameters[0], "wsman:SelectorSet/wsman:Selector")}
    return address[0], "".join(find_text(parameters[0], "wsman:ResourceURI")), selectors


def instance_items(root):
    """The instance elements of Items (plain or in wsman:Item)."""
    items = []
    for container in find(root, "//wsen:Items | //wsman:Items"):
        for item in container:
            if local(item.tag) == "Item":
                item = [c for c in item if local(c.tag) != "EndpointReference"]
                if item:
                    items.append(item[0])
            elif local(item.tag) != "EndpointReference":
                items.append(item)
    return items


def pull_all(resource, selectors, context, max_elements, items):
    """Pulls until EndOfSequence; the instance elements added to items;
    returns the number of Pulls and whether each reply was a PullResponse."""
    pulls = 0
    while context is not None:
        pulls += 1
        reply, root = post(envelope(header(ENUM + "Pull", resource, selectors),
                                    "<wsen:Pull><wsen:EnumerationContext>%s</wsen:EnumerationContext>"
                                    "<wsen:MaxElements>%d</wsen:MaxElements></wsen:Pull>" % (context, max_elements)))
        if reply.status_code != 200 or not find(root, "//wsen:PullResponse") or pulls > 50:
            return pulls, False
        batch = instance_items(root)
        if len(batch) > max_elements:
            return pulls, False
        items.extend(batch)
        ended = find(root, "//wsen:PullResponse/wsen:EndOfSequence")
        contexts = find_text(root, "//wsen:PullResponse/wsen:EnumerationContext")
        context = None if ended else (contexts[0] if contexts else None)
        if not ended and not contexts:
            return pulls, False
    return pulls, True


def enumerate_all(resource, body, max_elements, namespace=NS):
    """An Enumerate, then Pulls until EndOfSequence: (whether every reply
    was well formed, number of Pulls, instance elements, item references,
    bare references)."""
    reply, root = post(envelope(header(ENUM + "Enumerate", resource, [("__cimnamespace", namespace)]), body))
    contexts = find_text(root, "//wsen:EnumerateResponse/wsen:EnumerationContext")
    if reply.status_code != 200 or len(contexts) != 1:
        return False, 0, [], [], [], reply.text
    # An optimized enumeration's first items come with its answer.
    items = instance_items(root)
    refs = [selectors_of(r).get("Id") for r in find(root, "//wsman:Items/wsman:Item/wsa:EndpointReference")]
    bare = [selectors_of(r).get("Id") for r in find(root, "//wsman:Items/wsa:EndpointReference")]
    pulls, context = 0, contexts[0]
    if find(root, "//wsen:EnumerateResponse/wsman:EndOfSequence"):
        context = None
    while context is not None and pulls < 50:
        pulls += 1
        reply, root = post(envelope(header(ENUM + "Pull", resource, [("__cimnamespace", namespace)]),
                                    "<wsen:Pull><wsen:EnumerationContext>%s</wsen:EnumerationContext>"
                                    "<wsen:MaxElements>%d</wsen:MaxElements></wsen:Pull>" % (context, max_elements)))
        if reply.status_code != 200 or not find(root, "//wsen:PullResponse"):
            return False, pulls, items, refs, bare, reply.text
        batch = instance_items(root)
        item_refs = find(root, "//wsen:Items/wsman:Item/wsa:EndpointReference")
        batch_bare = find(root, "//wsen:Items/wsa:EndpointReference")
        if max(len(batch), len(item_refs) + len(batch_bare)) > max_elements:
            return False, pulls, items, refs, bare, reply.text
        items += batch
        refs += [selectors_of(r).get("Id") for r in item_refs]
        bare += [selectors_of(r).get("Id") for r in batch_bare]
        more = find_text(root, "//wsen:PullResponse/wsen:EnumerationContext")
        if find(root, "//wsen:PullResponse/wsen:EndOfSequence"):
            context = None
        elif more:
            context = more[0]
        else:
            return False, pulls, items, refs, bare, reply.text
    return context is None, pulls, items, refs, bare, reply.text


# ---- wbemcli --------------------------------------------------------------

def split_values(text):
    """wbemcli's value text: a quoted string, a bare value, or a list of
    them separated by commas."""
    values, current, quoted, at = [], "", False, 0
    while at < len(text):
        c = text[at]
        if quoted and c == "\\" and at + 1 < len(text):
            current += text[at + 1]
            at += 2
            continue
        if c == '"':
            quoted = not quoted
        elif c == "," and not quoted:
            values.append(current)
            current = ""
        else:
            current += c
        at += 1
    values.append(current)
    return values


def wbemcli(operation, path, *more):
    scheme, rest = BASE.split("://", 1)
    target = "%s://%s:%s@%s/%s" % (scheme, USER, PASSWORD, rest, path)
    run = subprocess.run(["/usr/bin/wbemcli", "-noverify", "-nl", operation, target] + list(more),
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
    return run.returncode, run.stdout.decode("utf-8", "replace")


def wbemcli_instances(output):
    """{key Id or path: {property: [texts]}} from wbemcli's -nl listing."""
    instances, current = {}, None
    for line in output.splitlines():
        if line.startswith("-") and current is not None and "=" in line:
            name, value = line[1:].split("=", 1)
            current[name] = [] if value == "" else split_values(value)
        elif line.strip():
            match = re.search(r'\.Id="([^"]*)"', line)
            current = {}
            instances[match.group(1) if match else line.strip()] = current
    return instances


def normal(values):
    return [None if v is None else v.lower() if v.lower() in ("true", "false") else v for v in values]


def same_values(wsman_values, cim_values):
    """Every property both sides hold has the same values; a property
    wbemcli lists empty is absent or nil over WS-Management."""
    problems = []
    for name, cim in cim_values.items():
        mine = wsman_values.get(name)
        if not cim:
            if mine not in (None, [None]):
                problems.append("%s: %r over WS-Management, empty over CIM-XML" % (name, mine))
        elif mine is None or normal(mine) != normal(cim):
            problems.append("%s: %r over WS-Management, %r over CIM-XML" % (name, mine, cim))
    for name in wsman_values:
        if name not in cim_values:
            problems.append("%s only over WS-Management" % name)
    return problems


def compare_with_wbemcli(name, items, operation, path, expected_ids=None):
    code, output = wbemcli(operation, path)
    cim = wbemcli_instances(output)
    mine = {}
    for item in items:
        values = values_of(item)
        key = (values.get("Id") or [None])[0]
        mine[key if key is not None else local(item.tag) + str(len(mine))] = values
    problems = [] if code == 0 else ["wbemcli %s failed: %s" % (operation, output)]
    if sorted(mine) != sorted(cim):
        problems.append("WS-Management %s, CIM-XML %s" % (sorted(mine), sorted(cim)))
    if expected_ids is not None and sorted(mine) != sorted(expected_ids):
        problems.append("expected %s, got %s" % (sorted(expected_ids), sorted(mine)))
    for key in set(mine) & set(cim):
        problems.extend("%s: %s" % (key, p) for p in same_values(mine[key], cim[key]))
    check(name, not problems, "; ".join(problems) + "\n" + output)


# ---- the checks -----------------------------------------------------------

# Identify needs no addressing headers and no credentials of its own.
reply, root = post('<s:Envelope xmlns:s="%s" xmlns:wsmid="%s"><s:Header/><s:Body><wsmid:Identify/>'
                   '</s:Body></s:Envelope>' % (S, WSMID))
versions = find_text(root, "//wsmid:IdentifyResponse/wsmid:ProtocolVersion")
check("identify", reply.status_code == 200 and WSMAN in versions and WSA in versions and WSEN in versions and
      find_text(root, "//wsmid:IdentifyResponse/wsmid:ProductVendor") and
      find_text(root, "//wsmid:IdentifyResponse/wsmid:ProductVersion")[0].startswith("QUMO Version "), reply.text)

# Without credentials the server asks for them.
reply, root = post(envelope(header(XFER + "Get", CLASS + "CX_Widget", widget("w1"))), auth=False)
check("no credentials", reply.status_code == 401, reply.status_code)

# Get, whole: the reply's values are the provider's, as wbemcli reads them.
reply, root = post(envelope(header(XFER + "Get", CLASS + "CX_Widget", widget("w1"))))
check("get w1 action", find_text(root, "//s:Header/wsa:Action") == [XFER + "GetResponse"], reply.text)
items = find(root, "//s:Body/*[local-name()='CX_Widget']")
check("get w1 values", reply.status_code == 200 and len(items) == 1 and
      values_of(items[0]).get("Name") == ["First widget"] and values_of(items[0]).get("Tags") == ["red", "w1"],
      reply.text)
compare_with_wbemcli("get w1 equals wbemcli", items, "gi", NS + ':CX_Widget.Id="w1"', ["w1"])
# Markup in a value comes back as the same text.
reply, root = post(envelope(header(XFER + "Get", CLASS + "CX_Widget", widget("w2"))))
items = find(root, "//s:Body/*[local-name()='CX_Widget']")
compare_with_wbemcli("get w2 equals wbemcli", items, "gi", NS + ':CX_Widget.Id="w2"', ["w2"])

# A request that binds prefixes of its own, and one with default namespaces.
reply, root = post(envelope(header(XFER + "Get", CLASS + "CX_Widget", widget("w1"), wsa="adr", wsman="mgmt"),
                            wsa="adr", wsman="mgmt"))
check("own prefixes", reply.status_code == 200 and
      find_text(root, "//*[local-name()='CX_Widget']/*[local-name()='Id']") == ["w1"] and
      "adr:RelatesTo" in reply.text, reply.text)
default_ns = ('<Envelope xmlns="%s"><Header>'
              '<To xmlns="%s">%s</To><ResourceURI xmlns="%s">%sCX_Widget</ResourceURI>'
              '<ReplyTo xmlns="%s"><Address>%s</Address></ReplyTo><Action xmlns="%s">%sGet</Action>'
              '<MessageID xmlns="%s">uuid:%s</MessageID><SelectorSet xmlns="%s">'
              '<Selector Name="__cimnamespace">%s</Selector><Selector Name="Id">w1</Selector></SelectorSet>'
              '</Header><Body/></Envelope>') % (S, WSA, URL, WSMAN, CLASS, WSA, ANONYMOUS, WSA, XFER, WSA,
                                                 uuid.uuid4(), WSMAN, NS)
reply, root = post(default_ns)
check("default namespace", reply.status_code == 200 and
      find_text(root, "//*[local-name()='CX_Widget']/*[local-name()='Id']") == ["w1"], reply.text)

# Get of an XPath fragment.
fragment = '<wsman:FragmentTransfer s:mustUnderstand="true" Dialect="%s">Name</wsman:FragmentTransfer>' % XPATH
reply, root = post(envelope(header(XFER + "Get", CLASS + "CX_Widget", widget("w1"), extra=fragment)))
check("get fragment", reply.status_code == 200 and
      find_text(root, "//wsman:XmlFragment/*[local-name()='Name']") == ["First widget"] and
      not find_text(root, "//*[local-name()='Size']"), reply.text)

# Create: ResourceCreated names the new instance, which wbemcli reads with
# the values sent.
created = ('<p:CX_Widget xmlns:p="%sCX_Widget"><p:Id>w8</p:Id><p:Name>Eighth &amp; &lt;last&gt;</p:Name>'
           '<p:Size>8</p:Size><p:Enabled>true</p:Enabled><p:Tags>blue</p:Tags><p:Tags>small</p:Tags>'
           '<p:Serial>18446744073709551615</p:Serial></p:CX_Widget>') % CLASS
reply, root = post(envelope(header(XFER + "Create", CLASS + "CX_Widget", [("__cimnamespace", NS)]), created))
created = find(root, "/s:Envelope/s:Body/wxf:ResourceCreated")
check("create w8", reply.status_code == 200 and len(created) == 1 and
      reference_of(created[0]) == (URL, REPLY_CLASS + "CX_Widget", {"__cimnamespace": NS, "Id": "w8"}), reply.text)
code, output = wbemcli("gi", NS + ':CX_Widget.Id="w8"')
values = wbemcli_instances(output).get("w8", {})
check("create w8 read by wbemcli", code == 0 and values.get("Name") == ["Eighth & <last>"] and
      values.get("Size") == ["8"] and values.get("Tags") == ["blue", "small"] and
      values.get("Serial") == ["18446744073709551615"], output)

# Put: the writable values sent are stored, as both protocols read them.
put = ('<p:WSM_Tool xmlns:p="%sWSM_Tool"><p:Id>t2</p:Id><p:Label>Gauge &amp; &lt;new&gt;</p:Label>'
       '<p:Readings>9</p:Readings><p:Readings>8</p:Readings></p:WSM_Tool>') % CLASS
reply, root = post(envelope(header(XFER + "Put", CLASS + "WSM_Tool", tool("t2")), put))
check("put t2", reply.status_code == 200 and fault_subcode(root) is None and
      find_text(root, "//s:Header/wsa:Action") == [XFER + "PutResponse"], reply.text)
reply, root = post(envelope(header(XFER + "Get", CLASS + "WSM_Tool", tool("t2"))))
items = find(root, "//s:Body/*[local-name()='WSM_Tool']")
check("get after put", len(items) == 1 and values_of(items[0]).get("Label") == ["Gauge & <new>"] and
      values_of(items[0]).get("Readings") == ["9", "8"], reply.text)
compare_with_wbemcli("put t2 equals wbemcli", items, "gi", TOOLS + ':WSM_Tool.Id="t2"', ["t2"])

# Delete, then the instance is gone for both protocols.
reply, root = post(envelope(header(XFER + "Delete", CLASS + "CX_Widget", widget("w8"))))
check("delete w8", reply.status_code == 200 and fault_subcode(root) is None and
      find_text(root, "//s:Header/wsa:Action") == [XFER + "DeleteResponse"], reply.text)
reply, root = post(envelope(header(XFER + "Get", CLASS + "CX_Widget", widget("w8"))))
code, output = wbemcli("gi", NS + ':CX_Widget.Id="w8"')
check("w8 gone", reply.status_code == 400 and fault_subcode(root) == "DestinationUnreachable" and
      code != 0 and "CIM_ERR_NOT_FOUND" in output, reply.text + output)

# Invoke with arrays, a date-time, an embedded instance and a reference in,
# and the same kinds out.
when = "20261231235959.123456+000"
measure = ('<p:Measure_INPUT xmlns:p="%(c)sWSM_Tool"><p:Values>4</p:Values><p:Values>5</p:Values>'
           '<p:Values>6</p:Values><p:When><cim:Datetime xmlns:cim="http://schemas.dmtf.org/wbem/wscim/1/common">'
           '%(when)s</cim:Datetime></p:When>'
           '<p:Part><q:Name xmlns:q="%(c)sWSM_Part">bolt &amp; nut</q:Name>'
           '<q:Weight xmlns:q="%(c)sWSM_Part">7</q:Weight></p:Part>'
           '<p:Target><wsa:EndpointReference>%(target)s</wsa:EndpointReference></p:Target>'
           '</p:Measure_INPUT>') % {
               "c": CLASS, "when": when, "target": epr(CLASS + "WSM_Tool", tool("t2"))}
reply, root = post(envelope(header(CLASS + "WSM_Tool/Measure", CLASS + "WSM_Tool", tool("t1")), measure))
out = find(root, "//s:Body/*[local-name()='Measure_OUTPUT']")
got = values_of(out[0]) if out else {}
heavier = find(root, "//*[local-name()='Measure_OUTPUT']/*[local-name()='Heavier']")
echo = find(root, "//*[local-name()='Measure_OUTPUT']/*[local-name()='Echo']")
check("invoke action", find_text(root, "//s:Header/wsa:Action") == [CLASS + "WSM_Tool/MeasureResponse"], reply.text)
check("invoke outputs", reply.status_code == 200 and got.get("ReturnValue") == ["3"] and
      got.get("Total") == ["15"] and got.get("Doubled") == ["8", "10", "12"] and
      got.get("Later") == [when], reply.text)
check("invoke embedded output", len(heavier) == 1 and values_of(heavier[0]) == {
    "Name": ["bolt & nut"], "Weight": ["8"]}, reply.text)
check("invoke reference output", len(echo) == 1 and
      reference_of(echo[0]) == (URL, REPLY_CLASS + "WSM_Tool", {"__cimnamespace": TOOLS, "Id": "t2"}), reply.text)
# The call stored its inputs: both protocols read them back.
reply, root = post(envelope(header(XFER + "Get", CLASS + "WSM_Tool", tool("t1"))))
items = find(root, "//s:Body/*[local-name()='WSM_Tool']")
check("invoke stored", len(items) == 1 and values_of(items[0]).get("Readings") == ["4", "5", "6"] and
      values_of(items[0]).get("Checked") == [when], reply.text)
compare_with_wbemcli("invoke stored equals wbemcli", items, "gi", TOOLS + ':WSM_Tool.Id="t1"', ["t1"])

# Enumerate, plain mode: the context, then Pulls of 2 until EndOfSequence.
whole, pulls, items, refs, bare, text = enumerate_all(CLASS + "CX_Widget", "<wsen:Enumerate/>", 2)
check("enumerate and pull in batches", whole and pulls == 2 and not refs and not bare, "%d pulls %s" % (pulls, text))
compare_with_wbemcli("enumerate equals wbemcli", items, "ei", NS + ":CX_Widget", ["w1", "w2", "w3", "s1"])

# EnumerateObjectAndEPR, optimized: the first item with the answer, the
# other three with one Pull; each item's reference names its instance.
whole, pulls, items, refs, bare, text = enumerate_all(
    CLASS + "CX_Widget", "<wsen:Enumerate><wsman:OptimizeEnumeration/><wsman:MaxElements>1</wsman:MaxElements>"
    "<wsman:EnumerationMode>EnumerateObjectAndEPR</wsman:EnumerationMode></wsen:Enumerate>", 3)
check("object and EPR", whole and pulls == 1 and len(refs) == 4 and sorted(refs) == ["s1", "w1", "w2", "w3"] and
      [values_of(i)["Id"][0] for i in items] == refs and not bare, "%s %s" % (refs, text))
compare_with_wbemcli("object and EPR equals wbemcli", items, "ei", NS + ":CX_Widget")

# EnumerateEPR: the references only.
whole, pulls, items, refs, bare, text = enumerate_all(
    CLASS + "CX_Widget", "<wsen:Enumerate><wsman:EnumerationMode>EnumerateEPR</wsman:EnumerationMode>"
    "</wsen:Enumerate>", 10)
code, output = wbemcli("ein", NS + ":CX_Widget")
check("EPR mode", whole and not items and sorted(bare) == ["s1", "w1", "w2", "w3"] and
      sorted(wbemcli_instances(output)) == sorted(bare), "%s %s %s" % (bare, text, output))

# A selector filter keeps the instance it names.
whole, pulls, items, refs, bare, text = enumerate_all(
    CLASS + "CX_Widget", '<wsen:Enumerate><wsman:EnumerationMode>EnumerateEPR</wsman:EnumerationMode>'
    '<wsman:Filter Dialect="%s">%s</wsman:Filter></wsen:Enumerate>' % (SELECTOR_FILTER, selector_set([("Id", "w2")])),
    10)
check("selector filter", whole and bare == ["w2"] and not items, "%s %s" % (bare, text))


def association_filter(kind, inner):
    return ('<wsen:Enumerate><wsman:EnumerationMode>EnumerateObjectAndEPR</wsman:EnumerationMode>'
            '<wsman:Filter Dialect="%s"><wsmb:%s><wsmb:Object>%s</wsmb:Object>%s</wsmb:%s></wsman:Filter>'
            '</wsen:Enumerate>') % (ASSOCIATION_FILTER, kind, epr(CLASS + "CX_Widget", widget("w1")), inner, kind)


# AssociatedInstances: the gadgets linked to w1.
whole, pulls, items, refs, bare, text = enumerate_all(
    CLASS + "*", association_filter("AssociatedInstances", "<wsmb:AssociationClassName>CX_WidgetGadget"
                                    "</wsmb:AssociationClassName><wsmb:Role>Widget</wsmb:Role>"), 10)
check("associated instances", whole and sorted(refs) == ["g1", "g2"] and
      sorted(values_of(i)["Id"][0] for i in items) == ["g1", "g2"], text)
compare_with_wbemcli("associated instances equal wbemcli", items, "ai", NS + ':CX_Widget.Id="w1"', ["g1", "g2"])

# AssociationInstances: the links of w1, whose references name both ends.
whole, pulls, items, refs, bare, text = enumerate_all(
    CLASS + "*", association_filter("AssociationInstances",
                                    "<wsmb:ResultClassName>CX_WidgetGadget</wsmb:ResultClassName>"), 10)
ends = [(local(e.tag), reference_of(e)) for i in items for e in i if local(e.tag) in ("Gadget", "Widget")]
gadgets = sorted(r[2].get("Id") for name, r in ends if name == "Gadget" and r and r[:2] == (URL, CLASS + "CX_Gadget"))
widgets = [r[2].get("Id") for name, r in ends if name == "Widget" and r and r[:2] == (URL, CLASS + "CX_Widget")]
code, output = wbemcli("ri", NS + ':CX_Widget.Id="w1"')
check("association instances", whole and len(items) == 2 and gadgets == ["g1", "g2"] and
      widgets == ["w1", "w1"] and code == 0 and output.count("CX_WidgetGadget.") == 2 and
      re.search(r'CX_Gadget\.Id=\\*"g1', output) and re.search(r'CX_Gadget\.Id=\\*"g2', output), text + output)

# A CQL query over the all-classes URI, optimized: the rows the WHERE keeps.
query = ('<wsen:Enumerate><wsman:OptimizeEnumeration/><wsman:MaxElements>10</wsman:MaxElements>'
         '<wsman:EnumerationMode>EnumerateObjectAndEPR</wsman:EnumerationMode>'
         '<wsman:Filter Dialect="%s">SELECT * FROM CX_Gadget WHERE Count &gt; 1</wsman:Filter>'
         '</wsen:Enumerate>') % CQL
reply, root = post(envelope(header(ENUM + "Enumerate", ALL, [("__cimnamespace", NS)]), query))
fragments = find(root, "//wsman:Items/wsman:Item/wsman:XmlFragment")
refs = [selectors_of(r).get("Id") for r in find(root, "//wsman:Item/wsa:EndpointReference")]
check("query", reply.status_code == 200 and refs == ["g2"] and len(fragments) == 1 and
      len(find(root, "//wsman:EndOfSequence")) == 1, reply.text)
code, output = wbemcli("gi", NS + ':CX_Gadget.Id="g2"')
cim = wbemcli_instances(output).get("g2", {})
check("query equals wbemcli", fragments and not same_values(values_of(fragments[0]), cim),
      "%s\n%s" % (same_values(values_of(fragments[0]), cim) if fragments else "no row", output))

# Release: the context ends, a Pull of it is refused.
reply, root = post(envelope(header(ENUM + "Enumerate", CLASS + "CX_Gadget", [("__cimnamespace", NS)]),
                            "<wsen:Enumerate/>"))
contexts = find_text(root, "//wsen:EnumerateResponse/wsen:EnumerationContext")
context = contexts[0] if contexts else "none"
reply, root = post(envelope(header(ENUM + "Release", CLASS + "CX_Gadget", [("__cimnamespace", NS)]),
                            "<wsen:Release><wsen:EnumerationContext>%s</wsen:EnumerationContext></wsen:Release>"
                            % context))
check("release", reply.status_code == 200 and fault_subcode(root) is None and
      find_text(root, "//s:Header/wsa:Action") == [ENUM + "ReleaseResponse"], reply.text)
reply, root = post(envelope(header(ENUM + "Pull", CLASS + "CX_Gadget", [("__cimnamespace", NS)]),
                            "<wsen:Pull><wsen:EnumerationContext>%s</wsen:EnumerationContext></wsen:Pull>" % context))
check("pull after release", reply.status_code in (400, 500) and fault_subcode(root) == "InvalidEnumerationContext",
      reply.text)

# ---- the faults of review -------------------------------------------------

def fault_of(root):
    """(code, subcode with its namespace, reason) of a SOAP 1.2 fault."""
    codes = find(root, "//s:Fault/s:Code/s:Value")
    subcodes = find(root, "//s:Fault/s:Code/s:Subcode/s:Value")
    reasons = find_text(root, "//s:Fault/s:Reason/s:Text")

    def resolved(element):
        if element is None or not element.text:
            return None
        prefix, _, name = element.text.partition(":")
        return "{%s}%s" % (element.nsmap.get(prefix), name) if name else element.text
    return (resolved(codes[0]) if codes else None, resolved(subcodes[0]) if subcodes else None,
            reasons[0] if reasons else None)


# A provider that honours property lists: Get and Enumerate without a
# fragment or property selection answer the whole instance.
reply, root = post(envelope(header(XFER + "Get", CLASS + "WSM_Tool", tool("t1"))))
items = find(root, "//s:Body/*[local-name()='WSM_Tool']")
check("whole instance on get", reply.status_code == 200 and len(items) == 1 and
      sorted(values_of(items[0])) == ["Active", "Checked", "Id", "Label", "Readings"], reply.text)
whole, pulls, items, refs, bare, text = enumerate_all(CLASS + "WSM_Tool", "<wsen:Enumerate/>", 10, TOOLS)
check("whole instances on enumerate", whole and len(items) == 2 and
      all(sorted(values_of(i)) == ["Active", "Checked", "Id", "Label", "Readings"] for i in items), text)

# Get, then Put of the very representation the server wrote, one value
# changed: the change is stored, as both protocols read it.
reply, root = post(envelope(header(XFER + "Get", CLASS + "WSM_Tool", tool("t2"))))
items = find(root, "//s:Body/*[local-name()='WSM_Tool']")
if items:
    own = items[0]
    for label in own.iter("{%sWSM_Tool}Label" % CLASS):
        label.text = "Put back & <kept>"
    body = etree.tostring(own).decode("utf-8")
else:
    body = ""
reply, root = post(envelope(header(XFER + "Put", CLASS + "WSM_Tool", tool("t2")), body))
check("put of the server's own representation", reply.status_code == 200 and fault_subcode(root) is None and
      find_text(root, "//s:Header/wsa:Action") == [XFER + "PutResponse"], reply.text)
reply, root = post(envelope(header(XFER + "Get", CLASS + "WSM_Tool", tool("t2"))))
items = find(root, "//s:Body/*[local-name()='WSM_Tool']")
check("get after put back", len(items) == 1 and values_of(items[0]).get("Label") == ["Put back & <kept>"],
      reply.text)
compare_with_wbemcli("put back equals wbemcli", items, "gi", TOOLS + ':WSM_Tool.Id="t2"', ["t2"])
# A class none of whose properties is writable: a Put that changes one is
# refused naming it, and nothing changes.
reply, root = post(envelope(header(XFER + "Get", CLASS + "CX_Widget", widget("w3"))))
items = find(root, "//s:Body/*[local-name()='CX_Widget']")
before = values_of(items[0]) if items else {}
if items:
    for name in items[0].iter("{%sCX_Widget}Name" % CLASS):
        name.text = "Renamed"
reply, root = post(envelope(header(XFER + "Put", CLASS + "CX_Widget", widget("w3")),
                            etree.tostring(items[0]).decode("utf-8") if items else ""))
code, subcode, reason = fault_of(root)
check("put of nothing writable refused", reply.status_code == 400 and code == "{%s}Sender" % S and
      subcode == "{%s}InvalidRepresentation" % WXF and
      reason == "Property 'Name' is read-only and cannot be changed", reply.text)
code, output = wbemcli("gi", NS + ':CX_Widget.Id="w3"')
check("refused put changed nothing", code == 0 and
      wbemcli_instances(output).get("w3", {}).get("Name") == before.get("Name"), output)

# Filters on a class's resource URI: CQL runs the query; a dialect the
# server does not evaluate is refused, on a class URI and on all classes.
query = ('<wsen:Enumerate><wsman:OptimizeEnumeration/><wsman:MaxElements>10</wsman:MaxElements>'
         '<wsman:Filter Dialect="%s">SELECT * FROM CX_Gadget WHERE Count &gt; 1</wsman:Filter></wsen:Enumerate>')
reply, root = post(envelope(header(ENUM + "Enumerate", CLASS + "CX_Gadget", [("__cimnamespace", NS)]),
                            query % CQL))
rows = instance_items(root)
check("query on a class URI", reply.status_code == 200 and [values_of(r).get("Id") for r in rows] == [["g2"]] and
      len(find(root, "//wsman:EndOfSequence")) == 1, reply.text)
# The query's FROM class is the URI's class or a subclass of it, whose
# instances an enumeration of the URI includes; any other class is refused.
subclass_query = query.replace("CX_Gadget WHERE Count &gt; 1", "CX_SpecialWidget")
reply, root = post(envelope(header(ENUM + "Enumerate", CLASS + "CX_Widget", [("__cimnamespace", NS)]),
                            subclass_query % CQL))
rows = instance_items(root)
check("query of a subclass on a class URI", reply.status_code == 200 and
      [values_of(r).get("Id") for r in rows] == [["s1"]] and len(find(root, "//wsman:EndOfSequence")) == 1,
      reply.text)
for name, resource, text in (("query of another class", CLASS + "CX_Widget", query % CQL),
                             ("query of the superclass", CLASS + "CX_SpecialWidget",
                              query.replace("CX_Gadget WHERE Count &gt; 1", "CX_Widget") % CQL),
                             ("join with another class", CLASS + "CX_Widget",
                              query.replace("CX_Gadget WHERE Count &gt; 1", "CX_Widget AS w, CX_Gadget AS g") % CQL)):
    reply, root = post(envelope(header(ENUM + "Enumerate", resource, [("__cimnamespace", NS)]), text))
    code, subcode, reason = fault_of(root)
    check(name + " on a class URI refused", reply.status_code == 400 and code == "{%s}Sender" % S and
          subcode == "{%s}CannotProcessFilter" % WSEN and "FROM class" in (reason or "") and
          not find(root, "//s:Body/*[local-name()='EnumerateResponse']"), reply.text)
for name, resource, dialect in (("WQL on a class URI", CLASS + "CX_Gadget", WQL),
                                ("unknown dialect on a class URI", CLASS + "CX_Gadget", "urn:no-such-dialect"),
                                ("WQL on all classes", ALL, WQL),
                                ("unknown dialect on all classes", ALL, "urn:no-such-dialect")):
    reply, root = post(envelope(header(ENUM + "Enumerate", resource, [("__cimnamespace", NS)]), query % dialect))
    code, subcode, reason = fault_of(root)
    check(name + " refused", reply.status_code == 400 and code == "{%s}Sender" % S and
          subcode == "{%s}FilterDialectRequestedUnavailable" % WSEN and dialect in (reason or ""), reply.text)

# Faults carry wsa:Action, wsa:MessageID and wsa:RelatesTo in the request's
# addressing version (checked with every reply above); the refusals the
# addressing and SOAP rules give.
reply, root = post(envelope(header(XFER + "Get", CLASS + "CX_Widget", widget("nowhere"))))
code, subcode, reason = fault_of(root)
check("fault headers", reply.status_code == 400 and subcode == "{%s}DestinationUnreachable" % WSA and
      find_text(root, "//s:Header/wsa:Action") == [WSA + "/fault"] and
      len(find(root, "//s:Header/wsa:RelatesTo")) == 1 and len(find(root, "//s:Header/wsa:MessageID")) == 1,
      reply.text)
no_id = re.sub(r"<wsa:MessageID>[^<]*</wsa:MessageID>", "",
               envelope(header(XFER + "Get", CLASS + "CX_Widget", widget("w1"))))
reply, root = post(no_id)
code, subcode, reason = fault_of(root)
check("no MessageID refused", reply.status_code == 400 and
      subcode == "{%s}MessageInformationHeaderRequired" % WSA and not find(root, "//s:Header/wsa:RelatesTo"),
      reply.text)
vendor = '<v:Trace xmlns:v="urn:vendor:trace" s:mustUnderstand="true">on</v:Trace>'
reply, root = post(envelope(header(XFER + "Get", CLASS + "CX_Widget", widget("w1"), extra=vendor)))
code, subcode, reason = fault_of(root)
named = find(root, "//s:Header/s:NotUnderstood")
qname = named[0].get("qname", "") if named else ""
check("mustUnderstand header refused", reply.status_code == 500 and code == "{%s}MustUnderstand" % S and
      len(named) == 1 and qname.endswith(":Trace") and
      named[0].nsmap.get(qname.split(":")[0]) == "urn:vendor:trace", reply.text)
optional = '<v:Trace xmlns:v="urn:vendor:trace" s:mustUnderstand="false">on</v:Trace>'
reply, root = post(envelope(header(XFER + "Get", CLASS + "CX_Widget", widget("w1"), extra=optional)))
check("optional header ignored", reply.status_code == 200 and
      len(find(root, "//s:Body/*[local-name()='CX_Widget']")) == 1, reply.text)
for name, action in (("unknown transfer action", XFER + "Rename"),
                     ("method of another class", CLASS + "CX_Gadget/Fail")):
    reply, root = post(envelope(header(action, CLASS + "CX_Widget", widget("w1"))))
    code, subcode, reason = fault_of(root)
    check(name + " refused", reply.status_code == 400 and subcode == "{%s}ActionNotSupported" % WSA, reply.text)

# References name the service at its own address (checked with every
# reply): the EPR mode's items, and the reference Create answers with.
whole, pulls, items, refs, bare, text = enumerate_all(
    CLASS + "CX_Gadget", "<wsen:Enumerate><wsman:EnumerationMode>EnumerateEPR</wsman:EnumerationMode>"
    "</wsen:Enumerate>", 10)
check("references address the service", whole and sorted(bare) == ["g1", "g2"], text)

# Invoke with inputs that do not convert to uint32: refused before the
# method runs; the tool keeps its readings.
reply, root = post(envelope(header(XFER + "Get", CLASS + "WSM_Tool", tool("t1"))))
items = find(root, "//s:Body/*[local-name()='WSM_Tool']")
readings = values_of(items[0]).get("Readings") if items else None
for name, value in (("letters", "notnum"), ("beyond 32 bits", "99999999999"), ("negative", "-1")):
    bad = ('<p:Measure_INPUT xmlns:p="%(c)sWSM_Tool"><p:Values>4</p:Values><p:Values>%(v)s</p:Values>'
           '</p:Measure_INPUT>') % {"c": CLASS, "v": value}
    reply, root = post(envelope(header(CLASS + "WSM_Tool/Measure", CLASS + "WSM_Tool", tool("t1")), bad))
    code, subcode, reason = fault_of(root)
    check("invoke with %s refused" % name, reply.status_code == 400 and
          subcode == "{%s}InvalidParameter" % WSMAN and "Values" in (reason or ""), reply.text)
reply, root = post(envelope(header(XFER + "Get", CLASS + "WSM_Tool", tool("t1"))))
items = find(root, "//s:Body/*[local-name()='WSM_Tool']")
check("refused invoke changed nothing", readings and items and values_of(items[0]).get("Readings") == readings,
      reply.text)

# A NULL element of an array is written with xsi:nil in its place, on a
# Get and in a Pull's items: read back as a NULL, never as an empty text.
nil_put = ('<p:WSM_Tool xmlns:p="%sWSM_Tool" xmlns:xsi="%s"><p:Id>t1</p:Id><p:Readings>7</p:Readings>'
           '<p:Readings xsi:nil="true"/><p:Readings>9</p:Readings></p:WSM_Tool>') % (CLASS, XSI)
reply, root = post(envelope(header(XFER + "Put", CLASS + "WSM_Tool", tool("t1")), nil_put))
check("put of a nil element", reply.status_code == 200 and fault_subcode(root) is None, reply.text)


def nil_elements(items):
    """The Readings of t1 among the items, and whether each nil one is empty."""
    for item in items:
        if values_of(item).get("Id") == ["t1"]:
            readings = [c for c in item if isinstance(c.tag, str) and local(c.tag) == "Readings"]
            empty = all(c.text is None and not len(c) for c in readings if c.get("{%s}nil" % XSI) == "true")
            return values_of(item).get("Readings"), empty
    return None, False


reply, root = post(envelope(header(XFER + "Get", CLASS + "WSM_Tool", tool("t1"))))
check("nil element read back on get", nil_elements(find(root, "//s:Body/*[local-name()='WSM_Tool']")) ==
      (["7", None, "9"], True), reply.text)
whole, pulls, items, refs, bare, text = enumerate_all(CLASS + "WSM_Tool", "<wsen:Enumerate/>", 10, TOOLS)
check("nil element read back on pull", whole and nil_elements(items) == (["7", None, "9"], True), text)

check("reply namespaces", checked_replies[0] > 40 and not namespace_problems,
      "%d replies: %s" % (checked_replies[0], "; ".join(namespace_problems[:20])))

sys.exit(1 if failures else 0)

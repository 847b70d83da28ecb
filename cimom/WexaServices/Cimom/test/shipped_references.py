#!/usr/bin/python3
"""Follows every reference the server hands out, on every protocol:

    shipped_references.py URL USER PASSWORD WORK_DIR

Over CIM-XML (pywbem) it lists the namespaces the server advertises (the
Name of each CIM_Namespace in interop), the classes of each, and every
instance of every class (an enumeration of each root class, deep, with
every property); each value of each reference property names an
instance. Each instance so named is got over CIM-XML (GetInstance), over
WS-Management (a Get of the class's resource URI with a selector for each
key and the namespace's, posted by curl as DSP0227 gives it) and over REST
(a GET of the instance's address, made as the server's own links make
it, by curl), and must come back as that instance: its class, and each key
with the value the reference gave; the link the REST answer gives as the
instance's own must answer the same. WORK_DIR receives the requests and the
answers.

Prints, per namespace, "<namespace>: <n> references to <m> instances",
then one line per reference a protocol did not follow:
"FAIL <protocol> <class>.<property> -> <path>: <why>"; exits 1 when there
is one.
"""
import json
import os
import subprocess
import sys
import urllib.parse
from xml.sax.saxutils import escape

import pywbem
from lxml import etree

CIM_URI = "http://schemas.dmtf.org/wbem/wscim/1/cim-schema/2/"
SOAP = "http://www.w3.org/2003/05/soap-envelope"
WSA = "http://schemas.xmlsoap.org/ws/2004/08/addressing"
WSMAN = "http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd"
ANONYMOUS = WSA + "/role/anonymous"
GET = "http://schemas.xmlsoap.org/ws/2004/09/transfer/Get"


def text_of(value):
    """A key's value as every protocol writes it."""
    if isinstance(value, bool):
        return "true" if value else "false"
    return str(value)


def selectors(path, ns):
    out = ""
    for name in sorted(path.keybindings):
        value = path.keybindings[name]
        if isinstance(value, pywbem.CIMInstanceName):
            value = epr(value, value.namespace or ns)
        else:
            value = escape(text_of(value))
        out += '<wsman:Selector Name="%s">%s</wsman:Selector>' % (name, value)
    out += '<wsman:Selector Name="__cimnamespace">%s</wsman:Selector>' % escape(ns)
    return out


def epr(path, ns):
    return ("<wsa:EndpointReference><wsa:Address>%s</wsa:Address><wsa:ReferenceParameters>"
            "<wsman:ResourceURI>%s%s</wsman:ResourceURI><wsman:SelectorSet>%s</wsman:SelectorSet>"
            "</wsa:ReferenceParameters></wsa:EndpointReference>") % (ANONYMOUS, CIM_URI, path.classname,
                                                                      selectors(path, ns))


def get_envelope(url, path, ns, serial):
    return ('<s:Envelope xmlns:s="%s" xmlns:wsa="%s" xmlns:wsman="%s"><s:Header>'
            '<wsa:To s:mustUnderstand="true">%s</wsa:To>'
            '<wsman:ResourceURI s:mustUnderstand="true">%s%s</wsman:ResourceURI>'
            '<wsa:ReplyTo><wsa:Address s:mustUnderstand="true">%s</wsa:Address></wsa:ReplyTo>'
            '<wsa:Action s:mustUnderstand="true">%s</wsa:Action>'
            '<wsman:MaxEnvelopeSize s:mustUnderstand="true">512000</wsman:MaxEnvelopeSize>'
            '<wsa:MessageID>uuid:00000000-0000-4000-8000-%012d</wsa:MessageID>'
            '<wsman:OperationTimeout>PT60.000S</wsman:OperationTimeout>'
            '<wsman:SelectorSet>%s</wsman:SelectorSet></s:Header><s:Body/></s:Envelope>') % (
                SOAP, WSA, WSMAN, url, CIM_URI, path.classname, ANONYMOUS, GET, serial, selectors(path, ns))


def rest_key_list(path, ns):
    """The key list of an instance's address: Name::value, the value
    encoded as the server's links encode it, a reference in parentheses."""
    keys = []
    for name in sorted(path.keybindings):
        value = path.keybindings[name]
        if isinstance(value, pywbem.CIMInstanceName):
            target_ns = value.namespace or ns
            text = "(" + target_ns + "/" + value.classname + "/" + rest_key_list(value, target_ns) + ")"
        else:
            text = urllib.parse.quote(text_of(value), safe=".-_*")
        keys.append(name + "::" + text)
    return ",".join(keys)


def run_curl(config):
    """One curl for every request of the config: its lines "<status> <file>"."""
    done = subprocess.run(["curl", "-s", "--max-time", "120", "-K", config], capture_output=True, text=True)
    statuses = {}
    for line in done.stdout.splitlines():
        status, _, name = line.partition(" ")
        statuses[name] = status
    return statuses


def curl_block(url, user, out, headers, data=None):
    lines = ['url = "%s"' % url, 'user = "%s"' % user, 'output = "%s"' % out,
             'write-out = "%{http_code} %{filename_effective}\\n"']
    lines += ['header = "%s"' % h for h in headers]
    if data is not None:
        lines.append('data-binary = "@%s"' % data)
    return "\n".join(lines) + "\n"


def same_keys(path, found):
    """Why the keys found are not the path's; empty when they are."""
    for name, value in path.keybindings.items():
        if isinstance(value, pywbem.CIMInstanceName):
            if name.lower() not in found:
                return "no key %s" % name
            continue
        got = found.get(name.lower())
        if got != text_of(value):
            return "key %s is %r, not %r" % (name, got, text_of(value))
    return ""


def wsman_verdict(path, body):
    try:
        root = etree.fromstring(body)
    except etree.XMLSyntaxError as exc:
        return "no XML: %s" % exc
    fault = root.find(".//{%s}Fault" % SOAP)
    if fault is not None:
        code = " ".join(fault.find("{%s}Code" % SOAP).itertext()).split()
        reason = " ".join(fault.find("{%s}Reason" % SOAP).itertext()).split()
        return "fault %s: %s" % (" ".join(code), " ".join(reason))
    body_element = root.find("{%s}Body" % SOAP)
    items = list(body_element) if body_element is not None else []
    if not items:
        return "an empty body"
    item = items[0]
    local = etree.QName(item).localname
    if local.lower() != path.classname.lower():
        return "an instance of %s" % local
    found = {}
    for child in item:
        found[etree.QName(child).localname.lower()] = "".join(child.itertext()).strip()
    return same_keys(path, found)


def rest_verdict(path, body):
    try:
        document = json.loads(body)
    except ValueError as exc:
        return "no JSON: %s" % exc
    entries = document.get("entries") or []
    if len(entries) != 1:
        return "%d entries: %s" % (len(entries), " ".join(body.split())[:300])
    content = entries[0].get("content", {})
    found = {}
    for member, value in content.items():
        name = member.split("$", 1)[-1].lower()
        found[name] = value if isinstance(value, dict) else text_of(value)
    if not content.get("@type", "").endswith("/" + path.classname):
        return "an instance of %s" % content.get("@type")
    return same_keys(path, found)


def self_link(answer):
    """The link a REST answer gives as its instance's own; None without one."""
    try:
        with open(answer, encoding="utf-8") as f:
            entries = json.load(f).get("entries") or []
    except (OSError, ValueError):
        return None
    for link in entries[0].get("links", []) if len(entries) == 1 else []:
        if link.get("rel") == "self":
            return link.get("href")
    return None


def cimxml_verdict(conn, path):
    try:
        got = conn.GetInstance(path, LocalOnly=False)
    except pywbem.Error as exc:
        return "%s: %s" % (type(exc).__name__, exc)
    if got.classname.lower() != path.classname.lower():
        return "an instance of %s" % got.classname
    found = {k.lower(): text_of(v) if not isinstance(v, pywbem.CIMInstanceName) else v
             for k, v in got.path.keybindings.items()}
    return same_keys(path, found)


def main():
    url, user, password, work = sys.argv[1:5]
    os.makedirs(work, exist_ok=True)
    conn = pywbem.WBEMConnection(url, (user, password), no_verification=True)
    namespaces = sorted(str(i["Name"]) for i in conn.EnumerateInstances("CIM_Namespace", namespace="interop"))
    references = []  # (namespace, holder class, property, target path)
    for ns in namespaces:
        classes = conn.EnumerateClasses(namespace=ns, DeepInheritance=True, LocalOnly=True,
                                        IncludeQualifiers=False)
        count = 0
        for root in sorted(c.classname for c in classes if not c.superclass):
            for instance in conn.EnumerateInstances(root, namespace=ns, DeepInheritance=True, LocalOnly=False):
                for prop in instance.properties.values():
                    if prop.type != "reference" or prop.value is None:
                        continue
                    for value in prop.value if isinstance(prop.value, list) else [prop.value]:
                        if value is None:
                            continue
                        target = value.copy()
                        target.host = None
                        target.namespace = target.namespace or ns
                        references.append((ns, instance.classname, prop.name, target))
                        count += 1
        targets = {str(r[3]) for r in references if r[0] == ns}
        print("%s: %d references to %d instances" % (ns, count, len(targets)))

    targets = {}
    for ns, holder, prop, target in references:
        targets.setdefault(str(target), target)
    names = sorted(targets)
    wsman_url = url + "/wsman"
    wsman_config = ""
    rest_config = ""
    files = {}
    for serial, name in enumerate(names, 1):
        target = targets[name]
        stem = os.path.join(work, "%d" % serial)
        with open(stem + ".wsman.request", "w") as f:
            f.write(get_envelope(wsman_url, target, target.namespace, serial))
        wsman_config += ("next\n" if wsman_config else "") + curl_block(
            wsman_url, user + ":" + password, stem + ".wsman.xml",
            ["Content-Type: application/soap+xml;charset=UTF-8"], stem + ".wsman.request")
        rest_url = "%s/qumo/tavra/%s/instances/%s/%s" % (url, target.namespace, target.classname,
                                                         rest_key_list(target, target.namespace))
        rest_config += ("next\n" if rest_config else "") + curl_block(
            rest_url, user + ":" + password, stem + ".rest.json", ["Accept: application/json"])
        files[name] = stem
    for config, text in (("wsman.curl", wsman_config), ("rest.curl", rest_config)):
        with open(os.path.join(work, config), "w") as f:
            f.write(text)
    wsman_status = run_curl(os.path.join(work, "wsman.curl")) if names else {}
    rest_status = run_curl(os.path.join(work, "rest.curl")) if names else {}

    # The REST answers' own links, followed in their turn.
    self_config = ""
    self_links = {}
    for name in names:
        stem = files[name]
        link = self_link(stem + ".rest.json")
        if link is None:
            continue
        self_links[name] = link
        self_config += ("next\n" if self_config else "") + curl_block(
            link, user + ":" + password, stem + ".self.json", ["Accept: application/json"])
    with open(os.path.join(work, "self.curl"), "w") as f:
        f.write(self_config)
    self_status = run_curl(os.path.join(work, "self.curl")) if self_links else {}

    verdicts = {}
    for name in names:
        target = targets[name]
        stem = files[name]
        why = {"CIM-XML": cimxml_verdict(conn, target)}
        for protocol, suffix, statuses, judge in (("WS-Management", ".wsman.xml", wsman_status, wsman_verdict),
                                                  ("REST", ".rest.json", rest_status, rest_verdict)):
            body = open(stem + suffix, encoding="utf-8", errors="replace").read() \
                if os.path.exists(stem + suffix) else ""
            status = statuses.get(stem + suffix, "none")
            reason = judge(target, body)
            if status != "200" and not reason:
                reason = "HTTP status %s" % status
            why[protocol] = ("HTTP %s, " % status if status != "200" else "") + reason if reason else ""
        if not why["REST"]:
            link = self_links.get(name)
            body = open(stem + ".self.json", encoding="utf-8", errors="replace").read() \
                if link and os.path.exists(stem + ".self.json") else ""
            status = self_status.get(stem + ".self.json", "none")
            reason = rest_verdict(target, body) if link else "no link of its own"
            if status != "200" and not reason:
                reason = "HTTP status %s" % status
            if reason:
                why["REST"] = "its own link %s: %s%s" % (link, "HTTP %s, " % status if status != "200" else "",
                                                          reason)
        verdicts[name] = why
    failed = 0
    for ns, holder, prop, target in references:
        for protocol, reason in sorted(verdicts[str(target)].items()):
            if reason:
                print("FAIL %s %s.%s -> %s: %s" % (protocol, holder, prop, target, reason))
                failed += 1
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

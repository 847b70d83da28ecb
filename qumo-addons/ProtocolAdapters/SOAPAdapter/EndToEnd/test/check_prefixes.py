#!/usr/bin/python3
"""Checks that every namespace prefix an answer uses is declared where it is
used: in element and attribute names (the parser refuses undeclared ones)
and in the QName-valued texts of faults (SOAP 1.2 Code and Subcode Value,
SOAP 1.1 faultcode) and the qname attribute of SupportedEnvelope.

Usage: check_prefixes.py FILE...; prints one line per problem and exits 1
when there is one."""
import sys

from lxml import etree

SOAP12 = "http://www.w3.org/2003/05/soap-envelope"
QNAME_TEXTS = {("{%s}Value" % SOAP12), "faultcode"}
QNAME_ATTRIBUTES = {("{%s}SupportedEnvelope" % SOAP12): "qname"}


def resolvable(value, element):
    value = (value or "").strip()
    if ":" not in value:
        return True
    return value.split(":", 1)[0] in element.nsmap


def problems(path):
    try:
        root = etree.parse(path, etree.XMLParser(resolve_entities=False, no_network=True)).getroot()
    except etree.XMLSyntaxError as error:
        return ["%s: %s" % (path, error)]
    found = []
    for element in root.iter(etree.Element):
        tag = element.tag
        if tag in QNAME_TEXTS and not resolvable(element.text, element):
            found.append("%s: %s holds %r, whose prefix is not declared" % (path, tag, element.text))
        name = QNAME_ATTRIBUTES.get(tag)
        if name is not None and not resolvable(element.get(name), element):
            found.append("%s: %s/@%s %r has an undeclared prefix" % (path, tag, name, element.get(name)))
    return found


def main(paths):
    found = [p for path in paths for p in problems(path)]
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

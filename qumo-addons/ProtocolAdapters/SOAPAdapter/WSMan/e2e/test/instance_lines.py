#!/usr/bin/env python3
"""Puts the instances of CIM-XML and WS-Management answers into one form.

    instance_lines.py cimxml FILE...   the instances of CIM-XML answers
    instance_lines.py wsman FILE...    the items of Enumerate and Pull
                                       answers, or the instance of a Get

One line per instance, sorted: its class, then every property that has a
value as name=value, sorted by name. An array's entries are joined by "|"
(WS-Management writes an array as repeated elements, so one entry reads as
a plain value); a reference reads as "name=<ref>". A WS-Management item
with its endpoint reference gets " +EPR" after the class. An answer that
is no such answer ends the program with status 1, naming it.
"""
import sys
import xml.etree.ElementTree as ET

WSMAN = "http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd"
ADDRESSING = ("http://schemas.xmlsoap.org/ws/2004/08/addressing", "http://www.w3.org/2005/08/addressing")
ENUMERATION = "http://schemas.xmlsoap.org/ws/2004/09/enumeration"
SOAP = "http://www.w3.org/2003/05/soap-envelope"
CIM_URI = "http://schemas.dmtf.org/wbem/wscim/1/cim-schema/2/"


def local(tag):
    return tag.rsplit("}", 1)[-1]


def namespace(tag):
    return tag[1:].split("}", 1)[0] if tag.startswith("{") else ""


def line(cls, properties, suffix=""):
    parts = ["%s=%s" % (name, "|".join(values)) for name, values in sorted(properties.items())]
    return " ".join([cls + suffix] + parts)


def cimxml_instance(instance):
    properties = {}
    for p in instance:
        name = p.get("NAME")
        if p.tag == "PROPERTY":
            value = p.find("VALUE")
            if value is not None:
                properties[name] = [value.text or ""]
        elif p.tag == "PROPERTY.ARRAY":
            array = p.find("VALUE.ARRAY")
            if array is not None and len(array):
                properties[name] = [v.text or "" for v in array.findall("VALUE")]
        elif p.tag == "PROPERTY.REFERENCE":
            if p.find("VALUE.REFERENCE") is not None:
                properties[name] = ["<ref>"]
    return line(instance.get("CLASSNAME"), properties)


def cimxml_lines(root):
    if root.tag != "CIM" or root.find(".//IRETURNVALUE") is None:
        raise ValueError("no CIM-XML answer")
    return [cimxml_instance(i) for i in root.iter("INSTANCE")]


def is_reference(element):
    return any(local(c.tag) == "ReferenceParameters" and namespace(c.tag) in ADDRESSING for c in element)


def wsman_instance(element, suffix=""):
    if not namespace(element.tag).startswith(CIM_URI):
        raise ValueError("no instance element: " + element.tag)
    properties = {}
    for p in element:
        name = local(p.tag)
        if p.get("{http://www.w3.org/2001/XMLSchema-instance}nil") == "true":
            continue
        value = "<ref>" if is_reference(p) else (p.text or "")
        properties.setdefault(name, []).append(value)
    return line(local(element.tag), properties, suffix)


def wsman_lines(root):
    body = root.find("{%s}Body" % SOAP)
    if body is None or len(body) == 0:
        raise ValueError("no SOAP body")
    answer = body[0]
    if local(answer.tag) == "Fault":
        raise ValueError("a fault")
    if local(answer.tag) not in ("EnumerateResponse", "PullResponse"):
        # A Get: the instance itself.
        return [wsman_instance(answer)]
    lines = []
    for items in answer:
        if local(items.tag) != "Items":
            continue
        for item in items:
            if local(item.tag) == "Item" and namespace(item.tag) == WSMAN:
                instances = [c for c in item if namespace(c.tag).startswith(CIM_URI)]
                references = [c for c in item if local(c.tag) == "EndpointReference"]
                if len(instances) != 1 or len(references) != 1:
                    raise ValueError("an Item without one instance and one reference")
                lines.append(wsman_instance(instances[0], " +EPR"))
            else:
                lines.append(wsman_instance(item))
    return lines


def main(argv):
    if len(argv) < 3 or argv[1] not in ("cimxml", "wsman"):
        sys.stderr.write(__doc__)
        return 2
    read = cimxml_lines if argv[1] == "cimxml" else wsman_lines
    lines = []
    for path in argv[2:]:
        try:
            lines += read(ET.parse(path).getroot())
        except (ET.ParseError, ValueError) as e:
            sys.stderr.write("%s: %s\n" % (path, e))
            return 1
    for each in sorted(lines):
        print(each)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

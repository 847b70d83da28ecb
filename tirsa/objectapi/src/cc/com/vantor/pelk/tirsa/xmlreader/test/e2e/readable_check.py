#!/usr/bin/python3
"""Reads back every instance name that an enumeration of each class lists,
by CIM-XML requests of its own (urllib and lxml, no WBEM library), sending
each name back as the server wrote it.

  readable_check.py URL USER:PASSWORD CLASS...

Prints, for each class in order, "CLASS: N listed" and then, one line
each, every listed name whose GetInstance failed:
  "  unread NAME: CODE DESCRIPTION"
with NAME as "Class.key=value,..." (keys sorted, a reference key as
{its name}). Exit 0 when every request was answered, 1 otherwise."""
import base64
import sys
import urllib.request

from lxml import etree

CIM_HEAD = '<?xml version="1.0" encoding="utf-8"?><CIM CIMVERSION="2.0" DTDVERSION="2.0">' \
           '<MESSAGE ID="1" PROTOCOLVERSION="1.0"><SIMPLEREQ>'
CIM_TAIL = '</SIMPLEREQ></MESSAGE></CIM>'
NS = "root/vantor"


def call(url, auth, method, params):
    path = "".join('<NAMESPACE NAME="%s"/>' % n for n in NS.split("/"))
    body = CIM_HEAD + '<IMETHODCALL NAME="%s"><LOCALNAMESPACEPATH>%s</LOCALNAMESPACEPATH>%s' \
                      '</IMETHODCALL>' % (method, path, params) + CIM_TAIL
    request = urllib.request.Request(url, data=body.encode(), headers={
        "Content-Type": 'application/xml; charset="utf-8"', "CIMOperation": "MethodCall",
        "CIMMethod": method, "CIMObject": NS, "Authorization": auth})
    with urllib.request.urlopen(request, timeout=300) as answer:
        return etree.fromstring(answer.read())


def shown(name):
    """The one form of an INSTANCENAME element."""
    keys = []
    for k in name.findall("KEYBINDING"):
        ref = k.find("VALUE.REFERENCE")
        if ref is not None:
            inner = ref.find(".//INSTANCENAME")
            keys.append("%s={%s}" % (k.get("NAME"), shown(inner) if inner is not None else "?"))
        else:
            v = k.find("KEYVALUE")
            keys.append("%s=%s" % (k.get("NAME"), "" if v is None else (v.text or "")))
    value = name.find("KEYVALUE")
    if value is not None:
        keys.append(value.text or "")
    return name.get("CLASSNAME") + "." + ",".join(sorted(keys))


def main():
    url = sys.argv[1].rstrip("/") + "/cimom"
    auth = "Basic " + base64.b64encode(sys.argv[2].encode()).decode()
    for cls in sys.argv[3:]:
        root = call(url, auth, "EnumerateInstanceNames",
                    '<IPARAMVALUE NAME="ClassName"><CLASSNAME NAME="%s"/></IPARAMVALUE>' % cls)
        error = root.find(".//ERROR")
        if error is not None:
            print("%s: EnumerateInstanceNames: %s %s" % (cls, error.get("CODE"), error.get("DESCRIPTION")))
            return 1
        names = root.find(".//IRETURNVALUE").findall("INSTANCENAME")
        print("%s: %d listed" % (cls, len(names)))
        for name in names:
            read = call(url, auth, "GetInstance",
                        '<IPARAMVALUE NAME="InstanceName">%s</IPARAMVALUE>' % etree.tostring(name).decode())
            error = read.find(".//ERROR")
            if error is not None:
                print("  unread %s: %s %s" % (shown(name), error.get("CODE"), error.get("DESCRIPTION")))
            elif read.find(".//IRETURNVALUE/INSTANCE") is None:
                print("  unread %s: no instance" % shown(name))
    return 0


if __name__ == "__main__":
    sys.exit(main())

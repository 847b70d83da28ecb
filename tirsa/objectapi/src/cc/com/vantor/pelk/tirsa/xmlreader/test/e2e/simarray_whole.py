#!/usr/bin/python3
"""Reads the whole simulated array over CIM-XML (http.client on one kept
connection and lxml, no WBEM library) and writes it in one JSON form, so
that two reads compare as texts:

  simarray_whole.py URL USER:PASSWORD OUT

  classes       every class of root/vantor: the instance names its
                enumeration (deep) lists, sorted
  instances     every instance by name: each property with its type and
                value (a reference as the name it holds)
  associators   the AssociatorNames of every instance that is no
                association, sorted
  references    its ReferenceNames, sorted

Names are written "Class.Key=value,..." with the keys sorted and a
reference key as the name it holds, in parentheses. What the array makes
afresh on every read is left out: the values of its statistics, the
unit numbers of a view's volumes and the mode that the first question
for a volume's synchronizations sets; and the jobs, which a read advances
and at last retires, with the associations that name them.

Every association class's enumeration is held against the references of
its ends: the association instances that the ReferenceNames of all
instances give, of that class or a subclass, and, for one they do not
give, the ReferenceNames of its ends that name its class. Each difference
is a line on stderr and the exit status 1; the JSON is written either
way."""
import base64
import http.client
import json
import sys
import urllib.parse

from lxml import etree

NS = "root/vantor"
CIM_HEAD = '<?xml version="1.0" encoding="utf-8"?><CIM CIMVERSION="2.0" DTDVERSION="2.0">' \
           '<MESSAGE ID="1" PROTOCOLVERSION="1.0"><SIMPLEREQ>'
CIM_TAIL = '</SIMPLEREQ></MESSAGE></CIM>'
# Instances a read changes.
JOBS = "CIM_Job"
# Values the array draws again on every read.
STATISTICS = ("CIM_StatisticalData",)
VOLATILE = {"CIM_ProtocolControllerForUnit": ("DeviceNumber",), "CIM_StorageSynchronized": ("Mode",)}


class Array:
    def __init__(self, url, credentials):
        parts = urllib.parse.urlsplit(url)
        self.host, self.port = parts.hostname, parts.port
        self.auth = "Basic " + base64.b64encode(credentials.encode()).decode()
        self.connection = None

    def call(self, method, params, namespace=None):
        namespace = namespace or NS
        body = (CIM_HEAD + '<IMETHODCALL NAME="%s"><LOCALNAMESPACEPATH>%s</LOCALNAMESPACEPATH>%s'
                '</IMETHODCALL>' % (method, "".join('<NAMESPACE NAME="%s"/>' % n for n in namespace.split("/")),
                                    params) + CIM_TAIL).encode()
        headers = {"Content-Type": 'application/xml; charset="utf-8"', "CIMOperation": "MethodCall",
                   "CIMMethod": method, "CIMObject": namespace, "Authorization": self.auth}
        for attempt in (0, 1):
            if self.connection is None:
                self.connection = http.client.HTTPConnection(self.host, self.port, timeout=300)
            try:
                self.connection.request("POST", "/cimom", body, headers)
                answer = self.connection.getresponse()
                text = answer.read()
                break
            except (http.client.HTTPException, OSError):
                # A kept connection the server closed between requests.
                self.connection.close()
                self.connection = None
                if attempt:
                    raise
        if answer.status != 200:
            raise RuntimeError("%s: HTTP %d %s" % (method, answer.status, text[:2000]))
        root = etree.fromstring(text)
        error = root.find(".//ERROR")
        if error is not None:
            raise RuntimeError("%s %s: CIM error %s %s" % (method, params[:500], error.get("CODE"),
                                                           error.get("DESCRIPTION")))
        return root.find(".//IRETURNVALUE")


def class_param(name):
    return '<IPARAMVALUE NAME="ClassName"><CLASSNAME NAME="%s"/></IPARAMVALUE>' % name


def flag(name, value):
    return '<IPARAMVALUE NAME="%s"><VALUE>%s</VALUE></IPARAMVALUE>' % (name, "TRUE" if value else "FALSE")


def inner_name(reference):
    """The INSTANCENAME a VALUE.REFERENCE holds, at whatever depth of path."""
    return reference.find(".//INSTANCENAME")


def named(name):
    keys = []
    for k in name.findall("KEYBINDING"):
        value = k.find("KEYVALUE")
        if value is not None:
            keys.append("%s=%s" % (k.get("NAME"), value.text or ""))
        else:
            keys.append("%s=(%s)" % (k.get("NAME"), named(inner_name(k.find("VALUE.REFERENCE")))))
    keys.sort()
    return name.get("CLASSNAME") + "." + ",".join(keys)


def names_job(name):
    """Whether an association's name refers to a job."""
    return any(JOBS in ancestry(n.get("CLASSNAME")) for n in name.iter("INSTANCENAME") if n is not name)


def properties(instance, volatile):
    out = {}
    for p in instance:
        name = p.get("NAME")
        if name in volatile:
            continue
        if p.tag == "PROPERTY":
            v = p.find("VALUE")
            out[name] = [p.get("TYPE"), None if v is None else (v.text or "")]
        elif p.tag == "PROPERTY.ARRAY":
            va = p.find("VALUE.ARRAY")
            out[name] = [p.get("TYPE") + "[]", None if va is None else [v.text or "" for v in va.findall("VALUE")]]
        elif p.tag == "PROPERTY.REFERENCE":
            v = p.find("VALUE.REFERENCE")
            out[name] = ["ref", None if v is None else named(inner_name(v))]
    return out


# Each class's superclass, from the server's definitions.
PARENT = {}


def referenced_by(array, end, cls):
    """The names of the references of class cls of the instance named end."""
    answer = array.call("ReferenceNames", '<IPARAMVALUE NAME="ObjectName">%s</IPARAMVALUE>' % end +
                        '<IPARAMVALUE NAME="ResultClass"><CLASSNAME NAME="%s"/></IPARAMVALUE>' % cls)
    return {named(n) for n in answer.findall(".//INSTANCENAME")
            if n.getparent().tag in ("INSTANCEPATH", "LOCALINSTANCEPATH", "IRETURNVALUE")
            and n.getparent().getparent().tag != "VALUE.REFERENCE"}


def ancestry(cls):
    seen = []
    while cls is not None and cls not in seen:
        seen.append(cls)
        cls = PARENT.get(cls)
    return seen


def main():
    url, credentials, out_file = sys.argv[1:4]
    array = Array(url, credentials)
    classes = array.call("EnumerateClasses", flag("DeepInheritance", True) + flag("LocalOnly", False) +
                         flag("IncludeQualifiers", True))
    parent, associations = PARENT, set()
    for c in classes.findall("CLASS"):
        parent[c.get("NAME")] = c.get("SUPERCLASS")
        for q in c.findall("QUALIFIER"):
            if q.get("NAME").lower() == "association" and (q.findtext("VALUE") or "").lower() == "true":
                associations.add(c.get("NAME"))

    def volatile_of(cls):
        chain = ancestry(cls)
        if any(s in chain for s in STATISTICS):
            return None
        gone = set()
        for c in chain:
            gone.update(VOLATILE.get(c, ()))
        return gone

    listed, instances, paths, enumerated_names = {}, {}, {}, {}
    for cls in sorted(parent):
        answer = array.call("EnumerateInstances", class_param(cls) + flag("DeepInheritance", True) +
                            flag("LocalOnly", False) + flag("IncludeQualifiers", False))
        names = []
        for n in answer.findall("VALUE.NAMEDINSTANCE"):
            name_element = n.find("INSTANCENAME")
            if JOBS in ancestry(name_element.get("CLASSNAME")) or names_job(name_element):
                continue
            name = named(name_element)
            names.append(name)
            instance = n.find("INSTANCE")
            volatile = volatile_of(instance.get("CLASSNAME"))
            props = {} if volatile is None else properties(instance, volatile)
            if name in instances and instances[name] != props:
                props = {"<read differently by the enumerations>": [instances[name], props]}
            instances[name] = props
            paths[name] = etree.tostring(name_element).decode()
        listed[cls] = sorted(names)
        if cls in associations:
            enumerated_names[cls] = [n.find("INSTANCENAME") for n in answer.findall("VALUE.NAMEDINSTANCE")]

    associators, references = {}, {}
    referenced = {}
    for name in sorted(paths):
        if name.split(".", 1)[0] in associations:
            continue
        object_name = '<IPARAMVALUE NAME="ObjectName">%s</IPARAMVALUE>' % paths[name]
        associators[name] = sorted(named(n) for n in array.call("AssociatorNames", object_name).iter("INSTANCENAME")
                                   if n.getparent().tag != "VALUE.REFERENCE"
                                   and n.getparent().getparent().tag != "VALUE.REFERENCE"
                                   and JOBS not in ancestry(n.get("CLASSNAME")))
        refs = [n for n in array.call("ReferenceNames", object_name).findall(".//INSTANCENAME")
                if n.getparent().tag in ("INSTANCEPATH", "LOCALINSTANCEPATH", "IRETURNVALUE")
                and n.getparent().getparent().tag != "VALUE.REFERENCE"]
        references[name] = sorted(named(n) for n in refs if not names_job(n))
        for r in references[name]:
            referenced.setdefault(r.split(".", 1)[0], set()).add(r)

    wrong = []
    for cls in sorted(associations):
        enumerated, ends = set(), {}
        for n in enumerated_names[cls]:
            if not names_job(n):
                enumerated.add(named(n))
                ends[named(n)] = [etree.tostring(inner_name(k.find("VALUE.REFERENCE"))).decode()
                                  for k in n.findall("KEYBINDING") if k.find("VALUE.REFERENCE") is not None]
        of_ends = set()
        for r_cls, names in referenced.items():
            if cls in ancestry(r_cls):
                of_ends |= names
        for n in sorted(enumerated - of_ends):
            # Some associations are answered only to a question that names
            # their class: asked so of each of its ends.
            if not any(n in referenced_by(array, end, cls) for end in ends[n]):
                wrong.append("%s: enumerated, no reference of its ends: %s" % (cls, n))
        for n in sorted(of_ends - enumerated):
            wrong.append("%s: a reference of its ends, not enumerated: %s" % (cls, n))

    with open(out_file, "w") as out:
        json.dump({"classes": listed, "instances": instances, "associators": associators,
                   "references": references}, out, sort_keys=True, indent=0)
    for line in wrong:
        sys.stderr.write(line + "\n")
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""Puts what the simulated array's end-to-end tests read into one normalised
JSON form, or names what is wrong on stderr and exits 1.

  records [--plus P] [--hide-farlight] FILE CLASS...
                         the records of those leaf classes in an
                         instance-data file as the session serves them: "+"
                         in key values written as P, the pool
                         configuration capabilities' copy and element types
                         set, Farlight records left out when asked
  named [--plus P] FILE NAME...
                         the records of those instance names, served alike
  related FILE NAME ASSOC RESULT PRG
                         the instance names that association records of
                         ASSOC (or a subclass; "*": any) join to the instance NAME,
                         of class RESULT or a subclass (class definitions
                         of PRG), one a line, sorted
  leaves [--hide-farlight] FILE
                         the leaf classes of an instance-data file that
                         hold records, in file order, one a line: "plain"
                         or "association", a blank and the class
  path [--plus P] FILE CLASS
                         wbemcli's object path (Class.Key="value",...) of
                         the first record of the class
  classes PRG            the class names of a class-definition or
                         registration file, one a line, sorted
  wsman PRG FILE...      the items of WS-Management Enumerate and Pull
                         answers (DSP0226, DSP0227), in order; the class
                         definitions PRG tell which properties are arrays
                         (an array of one element reads like a value)
  cimxml FILE            wbemcli -dx output (the REST adapter's checker)
  atom FILE..., json FILE...
                         the pages of a REST feed (the REST adapter's
                         checker)

The form is the REST adapter checker's: {"links": [[rel, href]...],
"entries": [{"class", "props": {name: text or [texts]}}]}, property texts
normalised alike (date-times as their 14 digits, booleans in lower case),
the entries sorted by class and properties and the links left out so that
answers in another order compare equal ("--keep-order" before the kind
keeps the order and a feed's links). Atom and JSON feeds are checked by the
REST adapter's checker; their entries keep only class and properties."""
import json
import os
import sys

from lxml import etree

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "../../../../../../../../../../../qumo-addons/ProtocolAdapters/TavraAdapter/test"))
import TavraEndToEndCheck as tavra  # noqa: E402

WSEN = "http://schemas.xmlsoap.org/ws/2004/09/enumeration"
WSMAN = "http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd"
CIM_CLASS = "http://schemas.dmtf.org/wbem/wscim/1/cim-schema/2/"
XSI = "http://www.w3.org/2001/XMLSchema-instance"


def fail(message):
    sys.stderr.write(message + "\n")
    sys.exit(1)


def parsed(path):
    try:
        return etree.parse(path).getroot()
    except (OSError, etree.XMLSyntaxError) as e:
        fail("%s: %s" % (path, e))


def farlight(name):
    return "FARL" in name or "Farl_" in name or "Farlight" in name


def records(path, classes, plus="+", hide_farlight=False, names=None):
    entries = []
    for cls in parsed(path).iter("Class"):
        for inst in cls.iter("Instance"):
            leaf = inst.get("LeafClass") or cls.get("Name")
            if names is not None:
                if inst.get("Name") not in names:
                    continue
            elif leaf not in classes or (hide_farlight and farlight(inst.get("Name") or "")):
                continue
            props = {}
            for p in inst.findall("Property"):
                values = p.findall("Value")
                if (p.get("Type") or "").endswith("[]"):
                    props[p.get("Name")] = [v.text or "" for v in values]
                else:
                    text = "".join(p.itertext()) if not values else values[0].text or ""
                    if p.get("IsKey") == "TRUE":
                        text = text.replace("+", plus)
                    props[p.get("Name")] = text
            if "PoolStorageConfigurationCapabilities" in leaf:
                props["SupportedCopyTypes"] = ["3", "4", "5"]
                props["SupportedStorageElementTypes"] = ["5", "32777"]
            entries.append({"class": leaf, "props": props})
    return {"links": [], "entries": entries}


def hierarchy(prg):
    parents = {}
    for cls in parsed(prg).iter("Class"):
        parents[cls.get("Name")] = cls.get("BaseClass")
    return parents


def is_a(parents, cls, ancestor):
    seen = set()
    while cls and cls not in seen:
        if cls == ancestor:
            return True
        seen.add(cls)
        cls = parents.get(cls)
    return False


def class_of(name):
    return name.split(":", 1)[-1].split("%", 1)[0]


def related(path, name, assoc, result, prg):
    parents = hierarchy(prg)
    found = set()
    for inst in parsed(path).iter("Instance"):
        leaf = inst.get("LeafClass") or inst.getparent().get("Name")
        ends = [p.text or "" for p in inst.findall("Property") if p.get("Type") == "REFERENCE"]
        if not ends or (assoc != "*" and not is_a(parents, leaf, assoc)) or name not in ends:
            continue
        for other in ends:
            if other != name and is_a(parents, class_of(other), result):
                found.add(other)
    return sorted(found)


def leaves(path, hide_farlight):
    seen = []
    for inst in parsed(path).iter("Instance"):
        leaf = inst.get("LeafClass") or inst.getparent().get("Name")
        if hide_farlight and farlight(inst.get("Name") or ""):
            continue
        if leaf not in [s for _, s in seen]:
            reference = any(p.get("Type") == "REFERENCE" for p in inst.findall("Property"))
            seen.append(("association" if reference else "plain", leaf))
    return ["%s %s" % s for s in seen]


def first_path(path, cls, plus):
    for inst in parsed(path).iter("Instance"):
        if (inst.get("LeafClass") or inst.getparent().get("Name")) == cls:
            keys = ['%s="%s"' % (p.get("Name"), "".join(p.itertext()).replace("+", plus))
                    for p in inst.findall("Property") if p.get("IsKey") == "TRUE"]
            return cls + "." + ",".join(keys)
    fail("no record of " + cls)


def classes(prg):
    return sorted(c.get("Name") for c in parsed(prg).iter("Class"))


def wsman_value(element):
    children = [c for c in element if isinstance(c.tag, str)]
    if children:
        # A date-time (cim:Datetime and its kin) or a reference: its text.
        return "".join(children[0].itertext()).strip()
    return element.text or ""


def array_properties(prg):
    classes = {c.get("Name"): c for c in parsed(prg).iter("Class")}
    arrays = {}

    def of(name):
        if name not in arrays:
            cls = classes.get(name)
            found = set() if cls is None or not cls.get("BaseClass") else set(of(cls.get("BaseClass")))
            if cls is not None:
                found |= {p.get("Name") for p in cls.findall("Property") if (p.get("Type") or "").endswith("[]")}
            arrays[name] = found
        return arrays[name]
    return of


def wsman(prg, paths):
    arrays = array_properties(prg)
    entries = []
    for path in paths:
        try:
            root = etree.parse(path).getroot()
        except (OSError, etree.XMLSyntaxError) as e:
            fail("%s: %s" % (path, e))
        if root.find(".//{http://www.w3.org/2003/05/soap-envelope}Fault") is not None:
            fail("%s: a fault: %s" % (path, etree.tostring(root)[:2000]))
        for items in root.iter("{%s}Items" % WSEN, "{%s}Items" % WSMAN):
            for item in items:
                if not isinstance(item.tag, str):
                    continue
                q = etree.QName(item)
                if not q.namespace.startswith(CIM_CLASS) or q.namespace[len(CIM_CLASS):] != q.localname:
                    fail("%s: item %s not in its class's namespace" % (path, item.tag))
                props = {}
                for child in item:
                    if not isinstance(child.tag, str) or child.get("{%s}nil" % XSI) == "true":
                        continue
                    name = etree.QName(child).localname
                    value = wsman_value(child)
                    if name in props:
                        if not isinstance(props[name], list):
                            props[name] = [props[name]]
                        props[name].append(value)
                    else:
                        props[name] = value
                for name in arrays(q.localname):
                    if name in props and not isinstance(props[name], list):
                        props[name] = [props[name]]
                entries.append({"class": q.localname, "props": props})
    return {"links": [], "entries": entries}


def main():
    args = sys.argv[1:]
    keep = bool(args) and args[0] == "--keep-order"
    if keep:
        args = args[1:]
    if len(args) < 2:
        fail(__doc__)
    kind = args[0]
    if kind in ("atom", "json"):
        # The pages of one feed: the first page's links, every page's entries.
        result = None
        for name in args[1:]:
            try:
                data = open(name, "rb").read()
                page = tavra.atom_feed(etree.fromstring(data)) if kind == "atom" else \
                    tavra.json_feed(json.loads(data.decode("utf-8")))
            except (etree.XMLSyntaxError, ValueError) as e:
                fail("%s: not well-formed: %s" % (name, e))
            if result is None:
                result = page
            else:
                result["entries"] += page["entries"]
    elif kind == "cimxml":
        result = tavra.cimxml(open(args[1], "rb").read().decode("utf-8", "replace"))
    elif kind == "records":
        rest, plus, hide = args[1:], "+", False
        while rest and rest[0].startswith("--"):
            if rest[0] == "--plus":
                plus, rest = rest[1], rest[2:]
            elif rest[0] == "--hide-farlight":
                hide, rest = True, rest[1:]
            else:
                fail("unknown option " + rest[0])
        result = records(rest[0], set(rest[1:]), plus, hide)
    elif kind == "named":
        plus, rest = ("+", args[1:]) if args[1] != "--plus" else (args[2], args[3:])
        result = records(rest[0], set(), plus, False, set(rest[1:]))
    elif kind == "related":
        print("\n".join(related(*args[1:6])))
        return
    elif kind == "leaves":
        hide = args[1] == "--hide-farlight"
        print("\n".join(leaves(args[2] if hide else args[1], hide)))
        return
    elif kind == "path":
        plus, rest = ("+", args[1:]) if args[1] != "--plus" else (args[2], args[3:])
        print(first_path(rest[0], rest[1], plus))
        return
    elif kind == "classes":
        print("\n".join(classes(args[1])))
        return
    elif kind == "wsman":
        result = wsman(args[1], args[2:])
    else:
        fail("unknown kind " + kind)
    tavra.normalise(result)
    if kind in ("atom", "json"):
        # Only what the other forms carry: class and properties.
        result["entries"] = [{"class": e["class"], "props": e["props"]} for e in result["entries"]]
    if not keep:
        result["entries"].sort(key=lambda e: json.dumps(e, sort_keys=True))
        result["links"] = []
    json.dump(result, sys.stdout, ensure_ascii=False, sort_keys=True)


if __name__ == "__main__":
    main()

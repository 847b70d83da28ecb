#!/usr/bin/python3
"""Reads one answer of the REST adapter's end-to-end test and prints it as
one normalised JSON object, or names what is wrong on stderr and exits 1.

  atom FILE     an Atom feed: parsed with lxml, namespaces and links checked
  json FILE     a JSON feed: parsed with the json module, links checked
  cimxml FILE   wbemcli -dx output: the instances of its answer document

The normalised form: {"links": [[rel, href], ...], "entries": [{"class",
"etag", "self", "selfPath" (decoded, instances only), "links", "inline",
"props": {name: text or [texts]}}]},
entries in document order. Property texts are normalised so that the three
forms compare equal: the control characters XML cannot carry are dropped,
booleans are lower case and date-times are their 14 digits of date and
time (CIM-XML writes the CIM form, Atom and JSON the XML Schema form)."""
import json
import re
import sys
import urllib.parse

from lxml import etree

ATOM = "http://www.w3.org/2005/Atom"
GD = "http://schemas.google.com/g/2005"
SCHEMA = "http://schemas.qumo.org/tavra/qumo/"
VSC = "http://schemas.qumo.org/vs-xml/namespace/Common/1.0"


def fail(message):
    sys.stderr.write(message + "\n")
    sys.exit(1)


def check_href(href, what):
    parts = urllib.parse.urlsplit(href)
    if parts.scheme not in ("http", "https") or not parts.netloc.startswith("127.0.0.1:"):
        fail("%s: not an absolute link to the server: %r" % (what, href))
    if "/qumo/tavra/" not in urllib.parse.unquote(parts.path):
        fail("%s: not under /qumo/tavra/: %r" % (what, href))


def atom_links(element):
    links = []
    for link in element.findall("{%s}link" % ATOM):
        rel = link.get("rel")
        href = link.get("href")
        if rel is None or href is None:
            fail("link without rel or href: %s" % etree.tostring(link))
        links.append([rel, href])
    return links


def atom_value(element):
    children = [c for c in element if isinstance(c.tag, str)]
    if children and all(etree.QName(c).localname == etree.QName(element).localname
                        for c in children):
        return [c.text or "" for c in children]
    if children:
        # A reference or embedded object: its keys by name.
        inner = children[0]
        return {etree.QName(k).localname: k.text or "" for k in inner}
    return element.text or ""


def atom_feed(feed, nested=False):
    if feed.tag != "{%s}feed" % ATOM:
        fail("the root is %s, not an Atom feed" % feed.tag)
    if feed.prefix != "atom":
        fail("the feed's prefix is %r, not atom" % feed.prefix)
    if feed.nsmap.get("gd") != GD:
        fail("the feed does not bind gd to %s: %r" % (GD, feed.nsmap))
    result = {"links": atom_links(feed), "entries": []}
    rels = [rel for rel, _ in result["links"]]
    if rels.count("self") != 1:
        fail("the feed has %d self links" % rels.count("self"))
    for rel, href in result["links"]:
        check_href(href.replace("&amp;", "&"), "feed link " + rel)
    for element in feed.iter():
        if isinstance(element.tag, str) and element.prefix is None:
            fail("element %s has no prefix" % element.tag)
    for entry in feed.findall("{%s}entry" % ATOM):
        result["entries"].append(atom_entry(entry))
    return result


def atom_entry(entry):
    out = {"etag": entry.get("{%s}etag" % GD), "links": atom_links(entry), "props": {},
           "inline": {}}
    selfs = [href for rel, href in out["links"] if rel == "self"]
    if len(selfs) != 1:
        fail("an entry has %d self links" % len(selfs))
    out["self"] = selfs[0]
    content = entry.find("{%s}content" % ATOM)
    if content is None:
        fail("an entry without content")
    objects = [c for c in content if isinstance(c.tag, str)]
    if len(objects) != 1:
        fail("content holds %d elements" % len(objects))
    obj = objects[0]
    qname = etree.QName(obj)
    out["class"] = qname.localname
    if obj.tag == "{%s}Type" % VSC:
        # A type entry: its name, attribute names, actions and links.
        out["class"] = obj.findtext("{%s}typeName" % VSC)
        out["attributes"] = [a.text for a in obj.findall("{%s}attribute" % VSC)]
        out["actions"] = [a.get("rel") for a in obj.findall("{%s}action" % VSC)]
        out["links"] += atom_links(obj)
        return out
    if obj.prefix == "i":
        if not qname.namespace.startswith(SCHEMA) or not qname.namespace.endswith("/" + qname.localname):
            fail("instance namespace %r does not name its class" % qname.namespace)
        check_href(out["self"].replace("%20", " "), "entry self")
        out["selfPath"] = urllib.parse.unquote(urllib.parse.urlsplit(out["self"]).path)
    for child in obj:
        if not isinstance(child.tag, str):
            continue
        cq = etree.QName(child)
        if cq.namespace == ATOM and cq.localname == "link":
            inline = child.find("{%s}inline" % "http://schemas.qumo.org/atom/ext/")
            if inline is not None:
                nested = [c for c in inline if isinstance(c.tag, str)]
                out["inline"][child.get("rel")] = atom_feed(nested[0], True) if nested else None
            continue
        if cq.namespace != qname.namespace:
            continue
        out["props"][cq.localname] = atom_value(child)
    out["links"] += atom_links(obj)
    return out


def json_feed(feed):
    for member in ("xmlns$gd", "updated", "id", "links", "entries"):
        if member not in feed:
            fail("the JSON feed lacks %r: %s" % (member, sorted(feed)))
    if feed["xmlns$gd"] != GD:
        fail("xmlns$gd is %r" % feed["xmlns$gd"])
    result = {"links": [[l["rel"], l["href"]] for l in feed["links"]], "entries": []}
    rels = [rel for rel, _ in result["links"]]
    if rels.count("self") != 1:
        fail("the feed has %d self links" % rels.count("self"))
    for rel, href in result["links"]:
        check_href(href, "feed link " + rel)
    for entry in feed["entries"]:
        result["entries"].append(json_entry(entry))
    return result


def json_text(value):
    if isinstance(value, bool):
        return "true" if value else "false"
    if value is None:
        return ""
    return str(value)


def json_entry(entry):
    links = [[l["rel"], l["href"]] for l in entry.get("links", [])]
    selfs = [href for rel, href in links if rel == "self"]
    if len(selfs) != 1:
        fail("an entry has %d self links" % len(selfs))
    content = entry.get("content")
    if not isinstance(content, dict):
        fail("an entry without content object")
    out = {"etag": entry.get("gd$etag"), "links": links, "self": selfs[0], "props": {},
           "inline": {}}
    if "@type" in content:
        ns = content["@type"]
        if content.get("xmlns$i") != ns:
            fail("xmlns$i %r differs from @type %r" % (content.get("xmlns$i"), ns))
        out["class"] = ns.rsplit("/", 1)[-1]
        check_href(out["self"].replace("%20", " "), "entry self")
        out["selfPath"] = urllib.parse.unquote(urllib.parse.urlsplit(out["self"]).path)
    else:
        out["class"] = content.get("name")
        out["attributes"] = [a["name"] for a in content.get("attributes", [])]
        out["actions"] = [a["rel"] for a in content.get("actions", [])]
    for link in content.get("links", []) or []:
        if "href" in link:
            out["links"].append([link["rel"], link["href"]])
        if "inline" in link:
            out["inline"][link["rel"]] = json_feed(link["inline"])
    for name, value in content.items():
        if not name.startswith("i$"):
            continue
        local = name[2:]
        if isinstance(value, list):
            out["props"][local] = [json_text(v) for v in value]
        elif isinstance(value, dict):
            out["props"][local] = {k.split("$", 1)[1]: json_text(v) for k, v in value.items()
                                  if "$" in k and not k.startswith("xmlns$")}
        else:
            out["props"][local] = json_text(value)
    return out


def cimxml(text):
    docs = re.findall(r"<\?xml.*?</CIM>", text, re.S)
    if len(docs) < 2:
        fail("no answer document in the wbemcli output")
    root = etree.fromstring(docs[1].encode("utf-8"))
    entries = []
    for inst in root.iter("INSTANCE"):
        props = {}
        for p in inst:
            if p.tag == "PROPERTY":
                v = p.find("VALUE")
                if v is not None:
                    props[p.get("NAME")] = v.text or ""
            elif p.tag == "PROPERTY.ARRAY":
                props[p.get("NAME")] = [v.text or "" for v in p.iter("VALUE")]
        entries.append({"class": inst.get("CLASSNAME"), "props": props})
    return {"links": [], "entries": entries}


FORBIDDEN = re.compile("[\x00-\x08\x0b\x0c\x0e-\x1f]")
CIM_DATETIME = re.compile(r"^(\d{14})\.\d{6}[+-]\d{3}$")
XSD_DATETIME = re.compile(r"^(\d{4})-(\d\d)-(\d\d)T(\d\d):(\d\d):(\d\d)")


def normal_text(text):
    text = FORBIDDEN.sub("", text)
    if text in ("TRUE", "FALSE", "True", "False"):
        return text.lower()
    m = CIM_DATETIME.match(text)
    if m:
        return m.group(1)
    m = XSD_DATETIME.match(text)
    if m:
        return "".join(m.groups())
    return text


def normal(value):
    if isinstance(value, list):
        return [normal(v) for v in value]
    if isinstance(value, dict):
        return {k: normal(v) for k, v in value.items()}
    return normal_text(value)


def normalise(feed):
    for entry in feed["entries"]:
        entry["props"] = normal(entry["props"])
        for nested in entry.get("inline", {}).values():
            if nested is not None:
                normalise(nested)


APP = "http://www.w3.org/2007/app"


def service_document(root):
    """The workspaces of an Atom service document: {namespace: {class: href}}."""
    if root.tag != "{%s}service" % APP:
        fail("the root is %s, not an APP service document" % root.tag)
    result = {}
    for workspace in root.findall("{%s}workspace" % APP):
        title = workspace.findtext("{%s}title" % ATOM)
        if title is None or title in result:
            fail("workspace without a title or twice: %r" % title)
        collections = {}
        for collection in workspace.findall("{%s}collection" % APP):
            name = collection.findtext("{%s}title" % ATOM)
            href = collection.get("href")
            if name is None or href is None:
                fail("collection without title or href in %s" % title)
            check_href(href, "collection " + name)
            collections[name] = href
        result[title] = collections
    return result


def main():
    if len(sys.argv) != 3:
        fail("usage: TavraEndToEndCheck.py atom|json|cimxml|service FILE")
    kind, name = sys.argv[1], sys.argv[2]
    data = open(name, "rb").read()
    if kind == "atom":
        try:
            root = etree.fromstring(data)
        except etree.XMLSyntaxError as e:
            fail("not well-formed: %s" % e)
        result = atom_feed(root)
    elif kind == "json":
        try:
            result = json_feed(json.loads(data.decode("utf-8")))
        except ValueError as e:
            fail("not JSON: %s" % e)
    elif kind == "cimxml":
        result = cimxml(data.decode("utf-8", "replace"))
    elif kind == "service":
        try:
            root = etree.fromstring(data)
        except etree.XMLSyntaxError as e:
            fail("not well-formed: %s" % e)
        json.dump(service_document(root), sys.stdout, ensure_ascii=False, sort_keys=True)
        return
    else:
        fail("unknown kind " + kind)
    normalise(result)
    json.dump(result, sys.stdout, ensure_ascii=False, sort_keys=True)


if __name__ == "__main__":
    main()

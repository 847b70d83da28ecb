#!/usr/bin/python3
"""Holds every association instance the simulated array lists against the
instances it names: each end of every instance of every association class
of root/vantor must answer GetInstance.

  association_ends.py URL USER:PASSWORD

Each association naming an end that does not answer is a line on stdout,
"<association> <role>: <end>: <its error>", and the exit status 1; a
listing that fails is a line too.
Names are written as simarray_whole.py writes them."""
import sys

from lxml import etree

from simarray_whole import Array, class_param, flag, inner_name, named


def namespace_of(reference):
    """The namespace a VALUE.REFERENCE names, None for the request's own."""
    path = reference.find(".//LOCALNAMESPACEPATH")
    if path is None:
        return None
    return "/".join(n.get("NAME") for n in path.findall("NAMESPACE"))


def naming_ends(array, cls):
    """Each reference of each instance of association class cls, as
    ((namespace, end's name), (end, instance's name, role))."""
    answer = array.call("EnumerateInstanceNames", class_param(cls))
    found = []
    for name in answer.findall("INSTANCENAME"):
        for key in name.findall("KEYBINDING"):
            reference = key.find("VALUE.REFERENCE")
            if reference is None:
                continue
            end = inner_name(reference)
            found.append(((namespace_of(reference), named(end)), (end, named(name), key.get("NAME"))))
    return found


def main():
    url, credentials = sys.argv[1:3]
    array = Array(url, credentials)
    classes = array.call("EnumerateClasses", flag("DeepInheritance", True) + flag("LocalOnly", False) +
                         flag("IncludeQualifiers", True))
    associations = sorted(
        c.get("NAME") for c in classes.findall("CLASS")
        if any(q.get("NAME").lower() == "association" and (q.findtext("VALUE") or "").lower() == "true"
               for q in c.findall("QUALIFIER")))
    wrong = []
    # Each end once, with the associations that name it: (class, instance, role).
    ends = {}
    for cls in associations:
        try:
            listed = naming_ends(array, cls)
        except RuntimeError as e:
            wrong.append("%s: not listed: %s" % (cls, e))
            continue
        for (namespace, end_name), (end, association, role) in listed:
            ends.setdefault((namespace, end_name), (end, []))[1].append((cls, association, role))
    for (namespace, end_name), (end, naming) in sorted(ends.items(), key=lambda e: (e[0][0] or "", e[0][1])):
        try:
            array.call("GetInstance", '<IPARAMVALUE NAME="InstanceName">%s</IPARAMVALUE>' % etree.tostring(end).decode(),
                       namespace)
        except RuntimeError as e:
            # A job removed by its clock between the listing and this read
            # takes its associations with it: only an association still
            # listed once its end is gone names what is not there.
            still = set()
            for cls in sorted(set(c for c, _, _ in naming)):
                try:
                    still.update((a, r) for (ns, n), (_, a, r) in naming_ends(array, cls)
                                 if (ns, n) == (namespace, end_name))
                except RuntimeError as again:
                    wrong.append("%s: not listed again: %s" % (cls, again))
            error = str(e).split(": CIM error ", 1)[-1]
            wrong.extend("%s %s: %s: %s" % (association, role, end_name, error)
                         for association, role in sorted(still))
    for line in wrong:
        print(line)
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())

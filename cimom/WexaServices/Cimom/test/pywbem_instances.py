#!/usr/bin/python3
"""Every instance of a class as pywbem reads it, one line each:

    pywbem_instances.py URL USER PASSWORD NAMESPACE CLASS

prints, sorted, "<key values> | <property>=<value> ..." with the properties
the answer holds in name order and each value as pywbem gives it (a
CIMDateTime in its CIM form, a number in decimal, a list in brackets, None
for a NULL). A reply pywbem cannot read ends
the run with status 1 and the exception's class and text.
"""
import sys

import pywbem


def shown(value):
    if isinstance(value, list):
        return "[" + ", ".join(shown(v) for v in value) + "]"
    if isinstance(value, pywbem.CIMDateTime):
        return str(value)
    if isinstance(value, pywbem.CIMInt):
        return str(int(value))
    return repr(value)


def main():
    url, user, password, namespace, classname = sys.argv[1:6]
    conn = pywbem.WBEMConnection(url, (user, password), default_namespace=namespace, no_verification=True)
    try:
        instances = conn.EnumerateInstances(classname)
    except pywbem.Error as exc:
        print(type(exc).__name__ + ": " + str(exc))
        return 1
    lines = []
    for inst in instances:
        keys = ",".join(str(inst.path.keybindings[k]) for k in sorted(inst.path.keybindings))
        props = " ".join(name + "=" + shown(inst.properties[name].value) for name in sorted(inst.properties))
        lines.append(keys + " | " + props)
    for line in sorted(lines):
        print(line)
    return 0


if __name__ == "__main__":
    sys.exit(main())

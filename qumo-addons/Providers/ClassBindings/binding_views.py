"""The whole-class view of a generated class, shared by both styles of
generate_bindings.py.

A property is stored in, counted by and reported through the class that
introduces it, with that class's key flag. A class may name an inherited
property again with another key flag (CIM_Service, CIM_System and
CIM_ServiceAccessPoint make Name of CIM_ManagedSystemElement a key, which
CIM_SoftwareIdentity keeps as a plain property): such a rekeyed override is
reported by the class and its subclasses with its own flag, after the class's
own properties, where the class registration lists it, and the inherited
view goes on without it. The number of properties stays the same.
"""


def chain(model, c):
    out = []
    while c is not None:
        out.append(c)
        c = model.by_name[c.base] if c.base else None
    return out


def own(c):
    return [p for p in c.props if not getattr(p, "override", False)]


def key_flag(model, c, name):
    """The key flag of a property as class c reports it: that of the nearest
    class of the chain that names it, an override included."""
    for k in chain(model, c):
        for p in k.props:
            if p.name.lower() == name.lower():
                return p.key
    raise SystemExit("%s: no property %s in its chain" % (c.name, name))


def stored(model, c, name):
    """The property that introduces name above class c."""
    for k in chain(model, model.by_name[c.base]):
        for p in own(k):
            if p.name.lower() == name.lower():
                return p
    raise SystemExit("%s: no inherited property %s" % (c.name, name))


def rekeyed(model, c):
    if not c.base:
        return []
    base = model.by_name[c.base]
    return [p for p in c.props if getattr(p, "override", False) and p.key != key_flag(model, base, p.name)]


def view(model, c):
    """The property names of the whole-class index, in order."""
    moved = rekeyed(model, c)
    names = [p.name for p in own(c)] + [p.name for p in moved]
    if c.base:
        taken = {p.name.lower() for p in moved}
        names += [n for n in view(model, model.by_name[c.base]) if n.lower() not in taken]
    return names


def chain_keys(model, c):
    """The key properties of c's chain, each where it is stored, nearest
    class first."""
    return [p for k in chain(model, c) for p in own(k) if key_flag(model, c, p.name)]


def inherited_at(model, c, base_call, condition="includeBaseclass"):
    """C++ lines that answer getPropertyAt, under condition, for an index
    past the own properties."""
    moved = rekeyed(model, c)
    if not moved:
        return ["    if (%s)" % condition,
                "        return %s::getPropertyAt(index - NumberOfProperties, true);" % base_call]
    base_view = [n.lower() for n in view(model, model.by_name[c.base])]
    L = ["    if (%s) {" % condition, "        size_t inherited = index - NumberOfProperties;",
         "        switch (inherited) {"]
    for i, p in enumerate(moved):
        home = stored(model, c, p.name)
        L += ["        case %d:" % i,
              '            return ClassBinding::property("%s", %s, %s);' % (
                  home.name, home.value_expr(), "true" if p.key else "false")]
    L += ["        default:", "            break;", "        }", "        inherited -= %d;" % len(moved)]
    for at in sorted(base_view.index(p.name.lower()) for p in moved):
        L.append("        if (inherited >= %d)" % at)
        L.append("            ++inherited;")
    L += ["        return %s::getPropertyAt(inherited, true);" % base_call, "    }"]
    return L


def inherited_by_name(model, c, base_call):
    """C++ lines that answer getPropertyByName, with the base class asked
    for, for a name that is no own property's."""
    moved = rekeyed(model, c)
    if not moved:
        return ["    if (includeBaseclass)", "        return %s::getPropertyByName(name, true);" % base_call]
    L = ["    if (includeBaseclass) {"]
    for i, p in enumerate(moved):
        L += ['        if (name.equalsIgnoreCase("%s"))' % p.name,
              "            return %s::getPropertyAt(NumberOfProperties + %d, true);" % (c.name, i)]
    return L + ["        return %s::getPropertyByName(name, true);" % base_call, "    }"]

#!/usr/bin/env python3
"""Writes the generated halves of a framework provider's classes.

The classes are described in a member table (ServerProfileClasses.txt,
IndicationSubscriptionClasses.txt). Lines starting with % set the table's
directives: %namespace (qumo::<namespace>, default srvprof), %source (the log
source of the null-context line, default ServerProfileProvider), %unit (the
source path the fatal assertions name) and %style: "pattern" (the default,
below) or "family" (family_bindings.py describes its forms and flags).

    <Class> : <Base or -> <form> [flag ...]
        <Property> <type> [key] [=<initial value>] [member=<name>] [override] [alias=<member>]

An override names a property of a superclass again; with a key flag other
than the superclass's it is reported with that flag (binding_views.py).

Forms: user (user-update form), gen (generated-update form, the hook called
directly), genv (generated-update form, the hook virtual, no superclass
update), qumo (a served subclass: the shell only; lifecycle=G adds the
generated lifecycle). Types: uint16 uint32 uint64 boolean string ref and
uint16[] string[]. Flags: assoc, updinst (an association with its own
updateInstance), keys=chain|own|refs|none (key list of create),
hand=<member>,... (members written in the hand-filled My<Class>.cpp),
lifecycle=G|H, include=<header>.

For every class the generator writes <Class>.h and <Class>.cpp; for a class
whose hand-filled half is absent from the source folder it also writes
My<Class>.cpp with the stub hooks.

    generate_bindings.py --list TABLE
    generate_bindings.py TABLE SOURCE_DIR OUTPUT_DIR [FRAGMENT.inc ...]
"""

import os
import sys

# The family module sits beside this script; no byte code in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import binding_views  # noqa: E402
import family_bindings  # noqa: E402
from family_bindings import FCls, FProp  # noqa: E402

CPP_TYPES = {
    "uint16": "unsigned short",
    "uint32": "unsigned int",
    "uint64": "unsigned long long",
    "boolean": "bool",
    "string": "WXNString",
    "ref": "WXNSmrPtr<IWexaValue>",
}
LIST_TYPE = "ClassBinding::ValueList"
NULL_CONTEXT = '"update() called with NULL context argument"'

# Set from the table's directives (%namespace, %source, %style, %unit).
CFG = {"namespace": "srvprof", "source": "ServerProfileProvider", "style": "pattern",
       "unit": "", "table": ""}


class Prop:
    def __init__(self, words, owner):
        self.name = words[0]
        self.type = words[1]
        self.key = "key" in words[2:]
        self.override = "override" in words[2:]
        self.initial = None
        self.member = "_" + self.name
        self.alias = None
        for w in words[2:]:
            if w.startswith("="):
                self.initial = w[1:]
            elif w.startswith("member="):
                self.member = w[len("member="):]
            elif w.startswith("alias="):
                self.alias = w[len("alias="):]
        if self.type not in CPP_TYPES and not self.type.endswith("[]"):
            raise SystemExit("%s.%s: unknown type %s" % (owner, self.name, self.type))

    @property
    def is_array(self):
        return self.type.endswith("[]")

    @property
    def cpp(self):
        return LIST_TYPE if self.is_array else CPP_TYPES[self.type]

    def value_expr(self, member=None):
        m = member or self.alias or self.member
        if self.is_array:
            return 'ClassBinding::arrayValue(%s, "%s")' % (m, self.type[:-2])
        if self.type == "ref":
            return m
        return "ClassBinding::%sValue(%s)" % (
            {"uint16": "uint16", "uint32": "uint32", "uint64": "uint64",
             "boolean": "boolean", "string": "string"}[self.type], m)


class Cls:
    def __init__(self, words):
        self.name = words[0]
        if words[1] != ":":
            raise SystemExit("%s: expected ':'" % self.name)
        self.base = None if words[2] == "-" else words[2]
        self.form = words[3]
        self.assoc = False
        self.updinst = False
        self.keys = None
        self.hand = set()
        self.lifecycle = None
        self.includes = []
        self.sets = []
        self.hand_factory = False
        for w in words[4:]:
            if w == "assoc":
                self.assoc = True
            elif w == "updinst":
                self.updinst = True
            elif w.startswith("keys="):
                self.keys = w[5:]
            elif w.startswith("hand="):
                self.hand |= set(w[5:].split(","))
            elif w.startswith("lifecycle="):
                self.lifecycle = w[10:]
            elif w.startswith("set="):
                member, value = w[4:].split(":", 1)
                self.sets.append((member, value))
            elif w == "factory=hand":
                self.hand_factory = True
            elif w.startswith("include="):
                self.includes.append(w[8:])
            else:
                raise SystemExit("%s: unknown flag %s" % (self.name, w))
        self.props = []

    @property
    def own(self):
        return [p for p in self.props if not p.override]

    @property
    def overrides(self):
        return [p for p in self.props if p.override]


def parse(path):
    """The classes of a table; its directives go to CFG."""
    classes = []
    CFG["table"] = os.path.basename(path)
    family = False
    with open(path) as f:
        for raw in f:
            line = raw.split("#", 1)[0].rstrip()
            if not line.strip():
                continue
            words = line.split()
            if words[0].startswith("%"):
                CFG[words[0][1:]] = words[1]
                family = CFG["style"] == "family"
            elif raw[0] in " \t":
                classes[-1].props.append((FProp if family else Prop)(words, classes[-1].name))
            else:
                classes.append((FCls if family else Cls)(words))
    return classes


class Model:
    def __init__(self, classes):
        self.classes = classes
        self.by_name = {c.name: c for c in classes}
        for c in classes:
            if c.base and c.base not in self.by_name:
                raise SystemExit("%s: unknown base %s" % (c.name, c.base))

    def chain(self, c):
        return binding_views.chain(self, c)

    def find_prop(self, c, name):
        for k in self.chain(c):
            for p in k.own:
                if p.name == name:
                    return p
        raise SystemExit("%s: no property %s in its chain" % (c.name, name))

    def chain_keys(self, c):
        return binding_views.chain_keys(self, c)

    def refs(self, c):
        """The two reference properties of an association, first and second."""
        for k in self.chain(c):
            r = [p for p in k.own if p.type == "ref"]
            if len(r) == 2:
                return r
        raise SystemExit("%s: no two references in its chain" % c.name)


def sig_update_hook(m, c):
    """Parameters of updatePropertyValues: (context, one per update-list entry)."""
    if c.assoc:
        return [("WXNSmrPtr<IWexaValue>&", r.name) for r in m.refs(c)]
    entries = c.overrides + c.own
    return [(p.cpp + "&", p.name) for p in entries]


def hook_params(m, c):
    params = ["qumo::pf::Context* context"] + ["%s %s" % (t, n) for t, n in sig_update_hook(m, c)]
    return ", ".join(params)


def members_decl(m, c):
    """Declarations of the class body: (public lines, protected lines)."""
    pub, prot = [], []
    n = c.name
    root = c.base is None
    gen = c.form in ("gen", "genv")
    qumo = c.form == "qumo"
    pub += [
        "static const WXNString ClassName;",
        "static const unsigned int NumberOfProperties;",
        "static const unsigned int NumberOfMethods;",
        "static const bool IsAssociation;",
        "",
        "explicit %s(qumo::pf::InstanceManager& manager);" % n,
        "~%s() override;" % n,
        "",
        "const WXNString& getClassName() const override;",
        "WXNString getBaseClasses() const override;",
        "size_t getNumberOfProperties(bool includeBaseclass = false) const override;",
        "WXNSmrPtr<IWexaProperty> getPropertyAt(size_t index, bool includeBaseclass = false) override;",
        "WXNSmrPtr<IWexaProperty> getPropertyByName(const WXNString& name, bool includeBaseclass = false) override;",
        "using qumo::pf::Instance::executeMethod;",
        "WXNSmrPtr<IWexaValue> executeMethod(const WXNString& method, WXNParameterList inParameters,",
        "                                    WXNParameterList& outParameters, const WXNTransaction& txn) override;",
        "%sconst WXNString& getKey() const%s;" % ("virtual " if root else "", "" if root else " override"),
        "%svoid notifyObservers()%s;" % ("virtual " if root else "", "" if root else " override"),
        "%svoid removeFromObjectTable()%s;" % ("virtual " if root else "", "" if root else " override"),
        "",
        "static const char* _getPropertyName(unsigned int index);",
        "static int _getPropertyIndex(const WXNString& name);",
        "",
        "static WXNSmrPtr<qumo::pf::Instance> createInstance();",
    ]
    if not c.hand_factory:
        pub.append("static qumo::pf::InstanceList createAllInstances();")
    if qumo:
        if c.lifecycle == "G":
            pub += ["", "void construct();", "void destruct();"]
            pub += qumo_g_decl(m, c)
        else:
            pub += fragment_include(n)
        return pub, prot
    pub.append("void update(qumo::pf::Context* context) override;")
    if c.assoc:
        pub += [
            "static WXNSmrPtr<qumo::pf::Instance> create(WXNSmrPtr<IWexaValue>& firstRef, WXNSmrPtr<IWexaValue>& secondRef,",
            "                                            qumo::pf::InstanceManager& mgr, bool resolveFirstRef,",
            "                                            bool resolveSecondRef, qumo::pf::Context* context);",
            "void destroy(const WXNString& associatedRole) override;",
            "void setRefs(WXNSmrPtr<IWexaValue> firstRef, WXNSmrPtr<IWexaValue> secondRef);",
        ]
        if c.updinst:
            pub.append("void updateInstance(qumo::pf::Context* context) override;")
    else:
        if c.form == "user":
            pub.append("static WXNSmrPtr<qumo::pf::Instance> create(qumo::pf::Context* context, qumo::pf::InstanceManager& mgr);")
        else:
            pub.append("static WXNSmrPtr<qumo::pf::Instance> create(qumo::pf::InstanceManager& mgr, qumo::pf::Context* context);")
        pub += [
            "void updateInstance(qumo::pf::Context* context) override;",
            "WXNObjectList associators(const WXNString& assocClass, const WXNString& resultClass, bool& handled,",
            "                          qumo::pf::Context* context) override;",
            "void destroy() override;",
            "using qumo::pf::Instance::destroy;",
            "void associate(const WXNString& assocClassName, WXNSmrPtr<qumo::pf::Instance> associationInstance) override;",
            "void disAssociate(const WXNString& assocClassName, WXNSmrPtr<qumo::pf::Instance> associationInstance) override;",
            "void _buildAssociators(qumo::pf::Context* context);",
            "static WXNSmrPtr<IWexaInstanceName> createInstanceName(qumo::pf::Context* context);",
        ]
    if gen:
        pub += ["void construct();", "void destruct();"]
        virt = "virtual " if c.form == "genv" else ""
        pub.append("%svoid updatePropertyValues(%s);" % (virt, hook_params(m, c)))
        if c.form == "genv" and not c.assoc:
            for k in m.chain(c)[1:]:
                if k.form == "genv" and not k.assoc:
                    pub.append("using %s::updatePropertyValues;" % k.name)
                    break
    for p in c.own:
        if p.alias is None:
            prot.append("%s %s;" % (p.cpp, p.member))
    return pub, prot


# Member fragments (My<Class>.inc) the provider declares, named on the command
# line: an include of each is written plainly, since a compiler cache cannot see
# a file that a conditional include would find later.
FRAGMENTS = set()


def fragment_include(name):
    inc = "My%s.inc" % name
    return ["", "#include \"%s\"" % inc] if inc in FRAGMENTS else []


QUMO_G_EXTRA = {
    "QUMO_RegisteredSubProfile": [
        "using CIM_RegisteredSubProfile::updatePropertyValues;",
        "void updatePropertyValues(qumo::pf::Context* context) override;",
        "static WXNSmrPtr<IWexaInstanceName> createInstanceName(qumo::pf::Context* context);",
        "static WXNSmrPtr<IWexaInstanceName> createInstanceName(const WXNString& instanceId);",
        "static qumo::pf::InstanceList createAllInstances(WXNSmrPtr<IWexaValue> profileRef,",
        "                                                 WXNSmrPtr<IWexaValue> softwareIdentityRef);",
    ],
    "QUMO_QueryCapabilities": [
        "using CIM_QueryCapabilities::updatePropertyValues;",
        "virtual void updatePropertyValues(qumo::pf::Context* context);",
        "static WXNSmrPtr<IWexaInstanceName> createInstanceName(qumo::pf::Context* context);",
        "static qumo::pf::InstanceList createAllInstances(WXNSmrPtr<IWexaValue> objectManagerRef);",
    ],
    "QUMO_HostedAccessPoint": [
        "static WXNSmrPtr<IWexaInstanceName> createInstanceName(qumo::pf::InstanceManager& mgr,",
        "                                                       WXNSmrPtr<IWexaValue>& firstRef,",
        "                                                       WXNSmrPtr<IWexaValue>& secondRef);",
        "static WXNSmrPtr<qumo::pf::Instance> createInstance(WXNSmrPtr<qumo::pf::Instance> system,",
        "                                                    WXNSmrPtr<qumo::pf::Instance> mechanism);",
        "static qumo::pf::InstanceList createAllInstances(WXNSmrPtr<qumo::pf::Instance> system,",
        "                                                 qumo::pf::InstanceList mechanisms);",
    ],
}

# Served classes whose update the generator writes; the others' refresh is
# in their hand-filled half.
QUMO_G_UPDATE = {
    "QUMO_CIMXMLCommunicationMechanism": "creation",
    "QUMO_HostedAccessPoint": "base",
    "QUMO_SubProfileRequiresProfile": "stamp",
    "QUMO_ElementCapabilities": "stamp",
}


def qumo_g_decl(m, c):
    """Members of a served class with a generated lifecycle."""
    out = ["void update(qumo::pf::Context* context) override;"]
    if c.assoc:
        out += [
            "static WXNSmrPtr<qumo::pf::Instance> create(WXNSmrPtr<IWexaValue>& firstRef, WXNSmrPtr<IWexaValue>& secondRef,",
            "                                            qumo::pf::InstanceManager& mgr, bool resolveFirstRef,",
            "                                            bool resolveSecondRef, qumo::pf::Context* context);",
            "void setRefs(WXNSmrPtr<IWexaValue> firstRef, WXNSmrPtr<IWexaValue> secondRef);",
        ]
        if c.updinst:
            out.append("void updateInstance(qumo::pf::Context* context) override;")
    else:
        out += [
            "static WXNSmrPtr<qumo::pf::Instance> create(qumo::pf::InstanceManager& mgr, qumo::pf::Context* context);",
            "void updateInstance(qumo::pf::Context* context) override;",
            "void _buildAssociators(qumo::pf::Context* context);",
        ]
    out += QUMO_G_EXTRA.get(c.name, [])
    out += fragment_include(c.name)
    return out


def header(m, c):
    n = c.name
    base = c.base or "qumo::pf::Instance"
    pub, prot = members_decl(m, c)
    inc = ['"ClassBinding.h"', '"Context.h"', '"Instance.h"', '"InstanceManager.h"',
           '"IWexaActualParameter.h"', '"IWexaTransaction.h"']
    if c.base:
        inc.append('"%s.h"' % c.base)
    inc += ['"%s"' % i for i in c.includes]
    lines = [
        "// Generated from %s by generate_bindings.py; do not edit." % CFG["table"],
        "#ifndef QUMO_%s_%s_H" % (CFG["namespace"].upper(), n.upper()),
        "#define QUMO_%s_%s_H" % (CFG["namespace"].upper(), n.upper()),
        "",
    ] + ["#include %s" % i for i in sorted(set(inc))] + [
        "",
        "namespace qumo {",
        "namespace %s {" % CFG["namespace"],
        "",
        "using bindings::ClassBinding;",
        "",
        "class %s : public %s {" % (n, base),
        "public:",
    ] + ["    " + l if l and not l.startswith("#") else l for l in pub]
    if prot:
        lines += ["", "protected:"] + ["    " + l for l in prot]
    lines += [
        "",
        "private:",
        "    %s(const %s&) = delete;" % (n, n),
        "    %s& operator=(const %s&) = delete;" % (n, n),
        "};",
        "",
        "}  // namespace %s" % CFG["namespace"],
        "}  // namespace qumo",
        "",
        "#endif",
        "",
    ]
    return "\n".join(lines)


def init_expr(p):
    if p.initial is not None:
        return p.initial
    if p.type in ("uint16", "uint32", "uint64"):
        return "0"
    if p.type == "boolean":
        return "false"
    return None


def key_entries(m, c, props):
    return ['    keys->append(ClassBinding::property("%s", %s, true));' % (p.name, p.value_expr("object->" + p.member))
            for p in props]


def body(m, c):
    n = c.name
    base = c.base
    root = base is None
    gen = c.form in ("gen", "genv")
    own = [p for p in c.own]
    L = [
        "// Generated from %s by generate_bindings.py; do not edit." % CFG["table"],
        '#include "%s.h"' % n,
        "",
        "namespace qumo {",
        "namespace %s {" % CFG["namespace"],
        "",
        'const WXNString %s::ClassName("%s");' % (n, n),
        "const unsigned int %s::NumberOfProperties = %d;" % (n, len(own)),
        "const unsigned int %s::NumberOfMethods = 0;" % n,
        "const bool %s::IsAssociation = %s;" % (n, "true" if c.assoc else "false"),
        "",
    ]
    inits = []
    for p in own:
        if p.alias is None:
            e = init_expr(p)
            if e is not None:
                inits.append("%s(%s)" % (p.member, e))
    ctor_init = ", ".join(["%s(manager)" % (base or "qumo::pf::Instance")] + inits)
    hooked = gen or (c.form == "qumo" and c.lifecycle == "G")
    L += ["%s::%s(qumo::pf::InstanceManager& manager) : %s" % (n, n, ctor_init), "{"]
    for member, value in c.sets:
        L.append("    %s = %s;" % (member, value))
    if hooked:
        L.append("    construct();")
    L += ["}", "", "%s::~%s()" % (n, n), "{"]
    if hooked:
        L.append("    destruct();")
    L += ["}", ""]
    L += [
        "const WXNString& %s::getClassName() const { return ClassName; }" % n,
        "const WXNString& %s::getKey() const { return ClassName; }" % n,
        "WXNString %s::getBaseClasses() const { return ClassName; }" % n,
        "void %s::notifyObservers() {}" % n,
        "void %s::removeFromObjectTable() {}" % n,
        "",
        "size_t %s::getNumberOfProperties(bool includeBaseclass) const" % n,
        "{",
    ]
    if root:
        L.append("    (void)includeBaseclass;")
        L.append("    return NumberOfProperties;")
    else:
        L.append("    return includeBaseclass ? NumberOfProperties + %s::getNumberOfProperties(true) : NumberOfProperties;" % base)
    L += ["}", "", "const char* %s::_getPropertyName(unsigned int index)" % n, "{"]
    if own:
        L.append("    static const char* const names[] = {%s};" % ", ".join('"%s"' % p.name for p in own))
        L.append('    return index < NumberOfProperties ? names[index] : "";')
    else:
        L += ["    (void)index;", '    return "";']
    L += ["}", "", "int %s::_getPropertyIndex(const WXNString& name)" % n, "{",
          "    for (unsigned int i = 0; i < NumberOfProperties; ++i) {",
          "        if (name.equalsIgnoreCase(WXNString(_getPropertyName(i))))",
          "            return static_cast<int>(i);",
          "    }",
          "    (void)name;",
          "    return -1;",
          "}", "",
          "WXNSmrPtr<IWexaProperty> %s::getPropertyAt(size_t index, bool includeBaseclass)" % n, "{"]
    if own:
        L.append("    switch (index) {")
        for i, p in enumerate(own):
            L.append("    case %d:" % i)
            L.append('        return ClassBinding::property("%s", %s, %s);' % (p.name, p.value_expr(), "true" if p.key else "false"))
        L += ["    default:", "        break;", "    }"]
    if root:
        L += ["    (void)index;", "    (void)includeBaseclass;", "    return WXNSmrPtr<IWexaProperty>();"]
    else:
        L += binding_views.inherited_at(m, c, base) + ["    return WXNSmrPtr<IWexaProperty>();"]
    L += ["}", "",
          "WXNSmrPtr<IWexaProperty> %s::getPropertyByName(const WXNString& name, bool includeBaseclass)" % n, "{",
          "    int index = _getPropertyIndex(name);",
          "    if (index >= 0)",
          "        return %s::getPropertyAt(static_cast<size_t>(index), true);" % n]
    if root:
        L += ["    (void)includeBaseclass;", "    return WXNSmrPtr<IWexaProperty>();"]
    else:
        L += binding_views.inherited_by_name(m, c, base) + ["    return WXNSmrPtr<IWexaProperty>();"]
    L += ["}", "",
          "WXNSmrPtr<IWexaValue> %s::executeMethod(const WXNString& method, WXNParameterList inParameters," % n,
          "                                        WXNParameterList& outParameters, const WXNTransaction& txn)",
          "{"]
    if root:
        L += ["    (void)method;", "    (void)inParameters;", "    (void)outParameters;", "    (void)txn;",
              "    return WXNSmrPtr<IWexaValue>();"]
    else:
        L.append("    return %s::executeMethod(method, inParameters, outParameters, txn);" % base)
    L += ["}", ""]
    if gen:
        L += generated_lifecycle(m, c)
    if c.form == "qumo" and c.lifecycle == "G":
        L += qumo_g_lifecycle(m, c)
    L += ["}  // namespace %s" % CFG["namespace"], "}  // namespace qumo", ""]
    return "\n".join(L)


def generated_lifecycle(m, c):
    n = c.name
    L = ["void %s::update(qumo::pf::Context* context)" % n, "{",
         "    if (context == NULL) {",
         "        ClassBinding::logNullContext(\"%s\", %s);" % (CFG["source"], NULL_CONTEXT),
         "        return;",
         "    }"]
    if c.form == "gen" and c.base:
        L.append("    %s::update(context);" % c.base)
    L.append("    setUpdateStamp(static_cast<time_t>(context->getCurrentTimeStamp()));")
    if not c.assoc:
        entries = c.overrides + c.own
        for p in entries:
            if p.is_array:
                L.append("    %s %s;" % (p.cpp, p.name))
            elif p.type in ("string",):
                L.append("    WXNString %s;" % p.name)
            else:
                L.append("    %s %s = %s;" % (p.cpp, p.name, init_expr(p) or "0"))
        args = ", ".join(["context"] + [p.name for p in entries])
        if c.form == "genv":
            L.append("    this->updatePropertyValues(%s);" % args)
        else:
            L.append("    %s::updatePropertyValues(%s);" % (n, args))
        L.append("    WXNValSlist<WXNString> changed;")
        for p in entries:
            target = p.member if not p.override else m.find_prop(m.by_name[c.base], p.name).member
            if p.is_array:
                L.append('    ClassBinding::storeSame(%s, %s, "%s", changed);' % (target, p.name, p.name))
            else:
                L.append('    ClassBinding::store(%s, %s, "%s", changed);' % (target, p.name, p.name))
        L.append("    _fireIndications(IWexaIndication::IndicationChange, changed, WXNSmrPtr<IWexaObject>());")
    L += ["}", ""]
    if c.assoc:
        if c.updinst:
            L += ["void %s::updateInstance(qumo::pf::Context* context)" % n, "{", "    update(context);", "}", ""]
        L += assoc_create(m, c, with_path=False)
    else:
        L += ["void %s::updateInstance(qumo::pf::Context* context)" % n, "{",
              "    update(context);", "    %s::_buildAssociators(context);" % n, "}", ""]
        keys = {"chain": m.chain_keys(c), "own": [p for p in c.own if p.key], "none": []}[c.keys or "chain"]
        L += ["WXNSmrPtr<qumo::pf::Instance> %s::create(qumo::pf::InstanceManager& mgr, qumo::pf::Context* context)" % n,
              "{",
              "    %s* object = new %s(mgr);" % (n, n),
              "    WXNSmrPtr<qumo::pf::Instance> result(object);",
              "    result->update(context);",
              "    ClassBinding::PropertyList keys = ClassBinding::newKeys();"]
        L += key_entries(m, c, keys)
        L += ["    result->setInstanceName(ClassBinding::instanceName(result->getClassName(), keys,",
              "                                                       WXNSmrPtr<IWexaNameSpacePath>()));",
              "    mgr.registerInstance(result);",
              "    return result;", "}", ""]
    return L


def assoc_create(m, c, with_path):
    n = c.name
    first, second = m.refs(c)
    L = ["WXNSmrPtr<qumo::pf::Instance> %s::create(WXNSmrPtr<IWexaValue>& firstRef, WXNSmrPtr<IWexaValue>& secondRef," % n,
         "                                         qumo::pf::InstanceManager& mgr, bool resolveFirstRef,",
         "                                         bool resolveSecondRef, qumo::pf::Context* context)",
         "{",
         "    %s* object = new %s(mgr);" % (n, n),
         "    WXNSmrPtr<qumo::pf::Instance> result(object);",
         "    result->update(context);",
         "    mgr.associate(firstRef, secondRef, result, ClassName, resolveFirstRef, resolveSecondRef);",
         "    object->setRefs(firstRef, secondRef);",
         "    ClassBinding::PropertyList keys = ClassBinding::newKeys();"]
    if (c.keys or ("none" if c.form == "user" else "refs")) == "refs":
        names = KEY_NAMES.get(n, (first.name, second.name))
        L.append('    keys->append(ClassBinding::property("%s", firstRef, true));' % names[0])
        L.append('    keys->append(ClassBinding::property("%s", secondRef, true));' % names[1])
    path = "ClassBinding::interopPath(mgr)" if with_path else "WXNSmrPtr<IWexaNameSpacePath>()"
    L += ["    result->setInstanceName(ClassBinding::instanceName(result->getClassName(), keys, %s));" % path,
          "    mgr.registerInstance(result);",
          "    return result;", "}", ""]
    return L


KEY_NAMES = {}


def qumo_g_lifecycle(m, c):
    """create (and the association update) of a served class with a generated lifecycle."""
    n = c.name
    if c.assoc:
        L = qumo_g_update(m, c) + assoc_create(m, c, with_path=True)
        if c.updinst:
            L += ["void %s::updateInstance(qumo::pf::Context* context)" % n, "{", "    update(context);", "}", ""]
        return L
    L = qumo_g_update(m, c)
    keys = [m.find_prop(c, k) for k in QUMO_KEYS[n]]
    L += ["WXNSmrPtr<qumo::pf::Instance> %s::create(qumo::pf::InstanceManager& mgr, qumo::pf::Context* context)" % n,
         "{",
         "    %s* object = new %s(mgr);" % (n, n),
         "    WXNSmrPtr<qumo::pf::Instance> result(object);",
         "    result->update(context);",
         "    ClassBinding::PropertyList keys = ClassBinding::newKeys();"]
    L += key_entries(m, c, keys)
    L += ["    result->setInstanceName(ClassBinding::instanceName(result->getClassName(), keys,",
          "                                                       ClassBinding::interopPath(mgr)));",
          "    mgr.registerInstance(result);",
          "    return result;", "}", "",
          "void %s::updateInstance(qumo::pf::Context* context)" % n, "{",
          "    update(context);", "    _buildAssociators(context);", "}", ""]
    return L


def qumo_g_update(m, c):
    kind = QUMO_G_UPDATE.get(c.name)
    if kind is None:
        return []
    n = c.name
    L = ["void %s::update(qumo::pf::Context* context)" % n, "{",
         "    if (context == NULL) {",
         "        ClassBinding::logNullContext(\"%s\", %s);" % (CFG["source"], NULL_CONTEXT),
         "        return;",
         "    }"]
    if kind in ("base", "creation"):
        L.append("    %s::update(context);" % c.base)
    L.append("    setUpdateStamp(static_cast<time_t>(context->getCurrentTimeStamp()));")
    if kind == "creation":
        L += ["    WXNString creationClassName;",
              "    updatePropertyValues(context, creationClassName);",
              "    WXNValSlist<WXNString> changed;",
              '    ClassBinding::store(_CreationClassName, creationClassName, "CreationClassName", changed);',
              "    _fireIndications(IWexaIndication::IndicationChange, changed, WXNSmrPtr<IWexaObject>());"]
    L += ["}", ""]
    return L


QUMO_KEYS = {
    "QUMO_CIMXMLCommunicationMechanism": ["SystemCreationClassName", "SystemName", "CreationClassName", "Name"],
    "QUMO_RegisteredSubProfile": ["InstanceID"],
    "QUMO_QueryCapabilities": ["InstanceID"],
}

def user_half(m, c):
    """The stub hooks of a class without a hand-filled half."""
    n = c.name
    L = ["// Generated from %s by generate_bindings.py: the stub" % CFG["table"],
         "// hooks of a class whose hand-filled half holds nothing of its own.",
         '#include "%s.h"' % n, "", "namespace qumo {", "namespace %s {" % CFG["namespace"], ""]
    L += [
        "WXNSmrPtr<qumo::pf::Instance> %s::createInstance() { return WXNSmrPtr<qumo::pf::Instance>(); }" % n]
    if not c.hand_factory:
        L.append("qumo::pf::InstanceList %s::createAllInstances() { return qumo::pf::InstanceList(); }" % n)
    L.append("")
    if c.form == "qumo":
        if c.lifecycle == "G":
            L += ["void %s::construct() {}" % n, "void %s::destruct() {}" % n, ""]
            if c.assoc:
                first, second = m.refs(c)
                L += ["void %s::setRefs(WXNSmrPtr<IWexaValue> firstRef, WXNSmrPtr<IWexaValue> secondRef)" % n, "{",
                      "    %s = firstRef;" % first.member, "    %s = secondRef;" % second.member, "}", ""]
            else:
                L += ["void %s::_buildAssociators(qumo::pf::Context*) {}" % n, ""]
        L += ["}  // namespace %s" % CFG["namespace"], "}  // namespace qumo", ""]
        return "\n".join(L)
    gen = c.form in ("gen", "genv")
    if gen:
        L += ["void %s::construct() {}" % n, "void %s::destruct() {}" % n, ""]
        params = hook_params(m, c)
        unused = [p.split()[-1] for p in params.split(", ")]
        L += ["void %s::updatePropertyValues(%s)" % (n, params), "{"] + \
             ["    (void)%s;" % u for u in unused] + ["}", ""]
    if c.assoc:
        first, second = m.refs(c)
        L += ["void %s::setRefs(WXNSmrPtr<IWexaValue> firstRef, WXNSmrPtr<IWexaValue> secondRef)" % n, "{",
              "    %s = firstRef;" % first.member, "    %s = secondRef;" % second.member, "}", "",
              "void %s::destroy(const WXNString& associatedRole)" % n, "{",
              "    qumo::pf::InstanceManager& mgr = getInstanceManager();",
              "    WXNSmrPtr<qumo::pf::Instance> self = getSmartThis();",
              "    if (associatedRole.isNull()) {",
              '        mgr.disAssociate(getPropertyByName("%s", true)->getValue(), self, ClassName);' % first.name,
              '        mgr.disAssociate(getPropertyByName("%s", true)->getValue(), self, ClassName);' % second.name,
              "    } else {",
              "        mgr.disAssociate(getPropertyByName(associatedRole, true)->getValue(), self, ClassName);",
              "    }",
              "    mgr.deregisterInstance(self);", "}", ""]
        if c.form == "user":
            L += ["void %s::update(qumo::pf::Context* context)" % n, "{",
                  "    if (context != NULL)",
                  "        setUpdateStamp(static_cast<time_t>(context->getCurrentTimeStamp()));", "}", ""]
            L += assoc_create(m, c, with_path=False)
    else:
        L += [
            "void %s::associate(const WXNString&, WXNSmrPtr<qumo::pf::Instance>) {}" % n,
            "void %s::disAssociate(const WXNString&, WXNSmrPtr<qumo::pf::Instance>) {}" % n,
            "void %s::destroy() {}" % n,
            "void %s::_buildAssociators(qumo::pf::Context*) {}" % n,
            "",
            "WXNObjectList %s::associators(const WXNString&, const WXNString&, bool&, qumo::pf::Context*)" % n,
            "{", "    return WXNObjectList(new WXNValSlist<WXNSmrPtr<IWexaObject> >());", "}", "",
            "WXNSmrPtr<IWexaInstanceName> %s::createInstanceName(qumo::pf::Context*)" % n,
            "{", "    return WXNSmrPtr<IWexaInstanceName>();", "}", ""]
        if c.form == "user":
            L += ["void %s::updateInstance(qumo::pf::Context* context)" % n, "{",
                  "    update(context);", "    %s::_buildAssociators(context);" % n, "}", ""]
            if "update" not in c.hand:
                L += ["void %s::update(qumo::pf::Context* context)" % n, "{",
                      "    if (context == NULL)", "        return;",
                      "    setUpdateStamp(static_cast<time_t>(context->getCurrentTimeStamp()));",
                      "    WXNValSlist<WXNString> changed;",
                      "    _fireIndications(IWexaIndication::IndicationChange, changed, WXNSmrPtr<IWexaObject>());",
                      "}", ""]
            keys = m.chain_keys(c) if c.keys == "chain" else []
            L += ["WXNSmrPtr<qumo::pf::Instance> %s::create(qumo::pf::Context* context, qumo::pf::InstanceManager& mgr)" % n,
                  "{",
                  "    %s* object = new %s(mgr);" % (n, n),
                  "    WXNSmrPtr<qumo::pf::Instance> result(object);",
                  "    result->update(context);",
                  "    ClassBinding::PropertyList keys = ClassBinding::newKeys();"]
            L += key_entries(m, c, keys)
            if not keys:
                L.append("    (void)object;")
            L += ["    result->setInstanceName(ClassBinding::instanceName(result->getClassName(), keys,",
                  "                                                       WXNSmrPtr<IWexaNameSpacePath>()));",
                  "    mgr.registerInstance(result);",
                  "    return result;", "}", ""]
    L += ["}  // namespace %s" % CFG["namespace"], "}  // namespace qumo", ""]
    return "\n".join(L)


def write_if_changed(path, text):
    if os.path.exists(path):
        with open(path) as f:
            if f.read() == text:
                return
    with open(path, "w") as f:
        f.write(text)


def main(argv):
    if len(argv) == 3 and argv[1] == "--list":
        for c in parse(argv[2]):
            print(c.name)
        return 0
    if len(argv) < 4:
        sys.stderr.write(__doc__)
        return 2
    table, source_dir, out_dir = argv[1:4]
    FRAGMENTS.update(os.path.basename(f) for f in argv[4:])
    m = Model(parse(table))
    os.makedirs(out_dir, exist_ok=True)
    if CFG["style"] == "family":
        family_bindings.write_all(m, CFG, source_dir, out_dir, FRAGMENTS, write_if_changed)
        return 0
    for c in m.classes:
        write_if_changed(os.path.join(out_dir, c.name + ".h"), header(m, c))
        write_if_changed(os.path.join(out_dir, c.name + ".cpp"), body(m, c))
        stub = os.path.join(out_dir, "My" + c.name + ".cpp")
        if os.path.exists(os.path.join(source_dir, "My" + c.name + ".cpp")):
            if os.path.exists(stub):
                os.remove(stub)
        else:
            write_if_changed(stub, user_half(m, c))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

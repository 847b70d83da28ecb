"""The family style of generate_bindings.py: class bindings whose refresh
reads a provider context (change-tracking, hook, stamp-only forms) and whose
object paths are built from that context or from the members.

Table lines (after %style family):

    <Class> : <Base or -> <form> [flag ...]
        <Property> <type> [key] [=<initial>] [get=<getter>|@class] [rule=notempty]
                          [local=<constant>] [override]

An override names a property of a superclass again with another key flag;
it is reported with that flag (binding_views.py) and is no own property.

Types: uint16 uint32 uint64 boolean string datetime ref, uint16[] string[].

Forms (the refresh):
  prop     the properties only; refresh, creation and path in the hand half
  track    change-tracking: the three-argument update reads the getters;
           null=silent|logged, nonsub=skip|assert:<line>|logged|pass,
           stampat=before|sub, order=<comparison order>,
           refresh=<inherited property>@<getter> (compared before the own ones),
           update3=root (the root of a change-tracking chain)
  hook     hook form: locals=member|empty|const, extra=<base property>@<pos>:member|empty
  stamp    stamp-only association refresh
  inherit  no refresh of its own
  service  the indication service's fixed values
  cimxml   change-tracking through the IsSessionBased hook
  collection  hook form without properties, the hook called virtually
  defaults    set=<Property>:<value>,... stored after the base refresh
Creation: create=ctxname | memberkey:ctxmgr | memberkey:mgrctx (path=interop|null)
  | subctx:<line> | interop | caller | callerinterop; namekeys=<Key>@<getter|ClassName>,...
  (createInstanceName from the context); roles=<first>,<second> (create and
  setRefs order of an association); getorcreate (createInstance(mgr, context)).
Hooks: handname=ctx|ctxmgr (hand createInstanceName), hook0=hand (the hook takes
  the context alone), hookvirt=no, ctor=last (manager last in the value
  constructor), update3=hand (the root's hand three-argument update).
"""

import os

import binding_views

TYPES = {
    "uint16": "unsigned short",
    "uint32": "unsigned int",
    "uint64": "unsigned long long",
    "boolean": "bool",
    "string": "WXNString",
    "datetime": "WXNdatetime",
    "ref": "WXNSmrPtr<IWexaValue>",
}
LIST = "ClassBinding::ValueList"
NULL_TEXT = '"update() called with NULL context argument"'
FLAGS = ("null", "nonsub", "stampat", "order", "refresh", "update3", "locals", "extra", "set", "create",
         "path", "namekeys", "roles", "handname", "hook0", "hookvirt", "ctor")
FORMS = ("prop", "track", "hook", "stamp", "inherit", "service", "cimxml", "collection", "defaults")


class FProp:
    def __init__(self, words, owner):
        self.name = words[0]
        self.type = words[1]
        self.key = False
        self.initial = None
        self.get = None
        self.rule = None
        self.local = None
        self.override = False
        for w in words[2:]:
            if w == "key":
                self.key = True
            elif w == "override":
                self.override = True
            elif w.startswith("="):
                self.initial = w[1:]
            elif w.startswith("get="):
                self.get = w[4:]
            elif w.startswith("rule="):
                self.rule = w[5:]
            elif w.startswith("local="):
                self.local = w[6:]
            else:
                raise SystemExit("%s.%s: unknown word %s" % (owner, self.name, w))
        if self.type not in TYPES and self.type not in ("uint16[]", "string[]"):
            raise SystemExit("%s.%s: unknown type %s" % (owner, self.name, self.type))
        self.member = "_" + self.name

    @property
    def is_array(self):
        return self.type.endswith("[]")

    @property
    def cpp(self):
        return LIST if self.is_array else TYPES[self.type]

    def value_expr(self, member=None):
        m = member or self.member
        if self.is_array:
            return 'ClassBinding::arrayValue(%s, "%s")' % (m, self.type[:-2])
        if self.type == "ref":
            return m
        return "ClassBinding::%sValue(%s)" % (self.type, m)

    def zero(self):
        if self.is_array or self.type == "ref":
            return None
        if self.type in ("string", "datetime"):
            return None
        return "false" if self.type == "boolean" else "0"


class FCls:
    def __init__(self, words):
        self.name = words[0]
        if words[1] != ":":
            raise SystemExit("%s: expected ':'" % self.name)
        self.base = None if words[2] == "-" else words[2]
        self.form = words[3]
        if self.form not in FORMS:
            raise SystemExit("%s: unknown form %s" % (self.name, self.form))
        self.assoc = False
        self.f = {}
        self.getorcreate = False
        for w in words[4:]:
            if w == "assoc":
                self.assoc = True
            elif w == "getorcreate":
                self.getorcreate = True
            elif "=" in w and w.split("=", 1)[0] in FLAGS:
                k, v = w.split("=", 1)
                self.f[k] = v
            else:
                raise SystemExit("%s: unknown flag %s" % (self.name, w))
        self.props = []

    @property
    def own(self):
        return [p for p in self.props if not p.override]


class Family:
    def __init__(self, model, cfg):
        self.m = model
        self.cfg = cfg
        self.by = model.by_name

    def chain(self, c):
        return self.m.chain(c)

    def base(self, c):
        return self.by[c.base] if c.base else None

    def all_props(self, c):
        return [p for k in self.chain(c) for p in k.own]

    def find(self, c, name):
        for k in self.chain(c):
            for p in k.own:
                if p.name == name:
                    return p
        raise SystemExit("%s: no property %s" % (c.name, name))

    def roles(self, c):
        if "roles" in c.f:
            return [self.find(c, r) for r in c.f["roles"].split(",")]
        for k in self.chain(c):
            r = [p for p in k.own if p.type == "ref"]
            if len(r) == 2:
                return r
        raise SystemExit("%s: no two references" % c.name)

    def chain_keys(self, c):
        return binding_views.chain_keys(self.m, c)

    def unit(self, c):
        return "%s/%s" % (self.cfg["unit"], c.name)

    # Which operations a class has.
    def has_hooks(self, c):
        return c.form != "prop"

    def has_3arg(self, c):
        """The class declares the three-argument update."""
        return c.form in ("track", "cimxml") or c.f.get("update3") == "hand"

    def chain_has_3arg(self, c):
        return any(self.has_3arg(k) for k in self.chain(c))

    def own_update1(self, c):
        return c.form not in ("inherit",)

    def hook_params(self, c):
        """(type, name) of the class's own updatePropertyValues, or None."""
        if c.form == "prop" or c.f.get("hook") == "none" or c.form == "defaults" and "hook0" not in c.f:
            return None
        if c.f.get("hook0") == "hand":
            return []
        if c.assoc:
            if c.own:
                return [(p.cpp + "&", p.name) for p in c.own]
            return [(r.cpp + "&", r.name) for r in self.roles_in_base_order(c)]
        params = [(p.cpp + "&", p.name) for p in c.own]
        extra = self.extra(c)
        if extra:
            prop, pos, _ = extra
            params.insert(pos, (prop.cpp + "&", prop.name))
        return params

    def roles_in_base_order(self, c):
        for k in self.chain(c):
            r = [p for p in k.own if p.type == "ref"]
            if len(r) == 2:
                return r
        raise SystemExit("%s: no two references" % c.name)

    def extra(self, c):
        if "extra" not in c.f:
            return None
        name, rest = c.f["extra"].split("@")
        pos, start = rest.split(":")
        return self.find(self.base(c), name), int(pos), start

    def hook_virtual(self, c):
        return c.f.get("hookvirt") != "no"

    def ancestor_hook(self, c):
        for k in self.chain(c)[1:]:
            if self.hook_params(k) is not None:
                return k
        return None

    def overrides_hook(self, c):
        """An ancestor has a virtual hook of the same parameter types."""
        mine = [t for t, _ in self.hook_params(c)]
        for k in self.chain(c)[1:]:
            hp = self.hook_params(k)
            if hp is not None and self.hook_virtual(k) and [t for t, _ in hp] == mine:
                return True
        return False

    def ordinary(self, c):
        return not c.assoc


def cast_args(params):
    return ", ".join(["qumo::pf::Context* context"] + ["%s %s" % (t, n) for t, n in params])


def header(fam, c, fragments):
    cfg = fam.cfg
    n = c.name
    b = c.base or "qumo::pf::Instance"
    root = c.base is None
    pub = [
        "static const WXNString ClassName;",
        "static const unsigned int NumberOfProperties;",
        "static const unsigned int NumberOfMethods;",
        "static const bool IsAssociation;",
        "// The own property names in index order.",
        "static const char* const PropertyTable[];",
        "",
        "explicit %s(qumo::pf::InstanceManager& manager);" % n,
    ]
    vc = value_ctor_params(fam, c)
    if vc is not None:
        pub.append("%s(%s);" % (n, ", ".join(t + " " + a for t, a in vc)))
    pub += [
        "~%s() override;" % n,
        "",
        "// Never equal, not even to itself.",
        "bool operator==(const IWexaObject& rhs) const;",
        "const WXNString& getClassName() const override;",
        "WXNString getBaseClasses() const override;",
        "size_t getNumberOfProperties(bool includeBaseclass = false) const override;",
        "WXNSmrPtr<IWexaProperty> getPropertyAt(size_t index, bool includeBaseclass = false) override;",
        "WXNSmrPtr<IWexaProperty> getPropertyByName(const WXNString& name, bool includeBaseclass = false) override;",
        "using qumo::pf::Instance::executeMethod;",
        "WXNSmrPtr<IWexaValue> executeMethod(const WXNString& method, WXNParameterList inParameters,",
        "                                    WXNParameterList& outParameters, const WXNTransaction& txn) override;",
    ]
    declares_update = fam.own_update1(c) or fam.has_3arg(c)
    if declares_update:
        pub.append("void update(qumo::pf::Context* context) override;")
        if not fam.has_3arg(c) and any(fam.has_3arg(k) for k in fam.chain(c)[1:]):
            pub.append("using %s::update;" % c.base)
        elif root and not fam.has_3arg(c):
            pass
    if c.form == "prop" or (fam.ordinary(c)):
        pub.append("void updateInstance(qumo::pf::Context* context) override;")
    if fam.ordinary(c):
        pub += [
            "WXNObjectList associators(const WXNString& assocClass, const WXNString& resultClass, bool& handled,",
            "                          qumo::pf::Context* context) override;",
            "void destroy() override;",
            "using %s::destroy;" % b,
            "void associate(const WXNString& assocClassName, WXNSmrPtr<qumo::pf::Instance> associationInstance) override;",
            "void disAssociate(const WXNString& assocClassName, WXNSmrPtr<qumo::pf::Instance> associationInstance) override;",
        ]
    else:
        pub += ["void destroy(const WXNString& associatedRole) override;", "using %s::destroy;" % b]
    pub += [
        "%sconst WXNString& getKey() const%s;" % ("virtual " if root else "", "" if root else " override"),
        "%svoid notifyObservers()%s;" % ("virtual " if root else "", "" if root else " override"),
        "%svoid removeFromObjectTable()%s;" % ("virtual " if root else "", "" if root else " override"),
    ]
    if fam.has_3arg(c):
        sig = ("void update(qumo::pf::Context* context, WXNSmrPtr<WXNValSlist<WXNString> > changedProperties,\n"
               "            WXNSmrPtr<IWexaObject> previousInstance)")
        if root:
            pub.append("virtual " + sig + ";")
        else:
            pub.append(sig + " override;")
    hp = fam.hook_params(c)
    if hp is not None:
        anc = fam.ancestor_hook(c)
        if anc is not None:
            pub.append("using %s::updatePropertyValues;" % c.base)
        if fam.overrides_hook(c):
            pub.append("void updatePropertyValues(%s) override;" % cast_args(hp))
        else:
            virt = "virtual " if fam.hook_virtual(c) else ""
            pub.append("%svoid updatePropertyValues(%s);" % (virt, cast_args(hp)))
    pub += [
        "",
        "static const char* _getPropertyName(unsigned int index);",
        "static int _getPropertyIndex(const WXNString& name);",
        "static WXNSmrPtr<qumo::pf::Instance> createInstance();",
        "static qumo::pf::InstanceList createAllInstances();",
    ]
    pub += create_decls(fam, c)
    if fam.has_hooks(c):
        pub += ["", "void construct();", "void destruct();"]
    if fam.ordinary(c):
        pub.append("void _buildAssociators(qumo::pf::Context* context);")
    else:
        pub.append("void setRefs(WXNSmrPtr<IWexaValue> firstRef, WXNSmrPtr<IWexaValue> secondRef);")
    inc = "My%s.inc" % n
    if inc in fragments:
        pub += ["", '#include "%s"' % inc]
    prot = ["%s %s;" % (p.cpp, p.member) for p in c.own]
    includes = ['"ClassBinding.h"', '"Context.h"', '"Instance.h"', '"InstanceManager.h"',
                '"IWexaActualParameter.h"', '"IWexaTransaction.h"', '"WXNdatetime.h"']
    if c.base:
        includes.append('"%s.h"' % c.base)
    guard = "QUMO_%s_%s_H" % (cfg["namespace"].upper(), n.upper())
    L = ["// Generated from %s by generate_bindings.py; do not edit." % cfg["table"],
         "#ifndef " + guard, "#define " + guard, ""]
    L += ["#include %s" % i for i in sorted(set(includes))]
    L += ["", "namespace qumo {", "namespace %s {" % cfg["namespace"], "",
          "using bindings::ClassBinding;", "",
          "class %s : public %s {" % (n, b), "public:"]
    for line in pub:
        for part in line.split("\n"):
            L.append(("    " + part) if part and not part.startswith("#") else part)
    if prot:
        L += ["", "protected:"] + ["    " + l for l in prot]
    L += ["", "private:", "    %s(const %s&) = delete;" % (n, n), "    %s& operator=(const %s&) = delete;" % (n, n),
          "};", "", "}  // namespace %s" % cfg["namespace"], "}  // namespace qumo", "", "#endif", ""]
    return "\n".join(L)


def value_ctor_params(fam, c):
    if not c.own:
        return None
    params = [(p.cpp, p.name) for p in c.own]
    extra = fam.extra(c)
    if extra:
        prop, pos, _ = extra
        params.insert(pos, (prop.cpp, prop.name))
    mgr = ("qumo::pf::InstanceManager&", "manager")
    return params + [mgr] if c.f.get("ctor") == "last" else [mgr] + params


def create_decls(fam, c):
    n = c.name
    out = []
    cr = c.f.get("create", "")
    kind = cr.split(":")[0]
    if c.form == "prop":
        out.append("static WXNSmrPtr<qumo::pf::Instance> create(qumo::pf::Context* context, qumo::pf::InstanceManager& mgr);")
    elif kind in ("ctxname",) or cr == "memberkey:ctxmgr":
        out.append("static WXNSmrPtr<qumo::pf::Instance> create(qumo::pf::Context* context, qumo::pf::InstanceManager& mgr);")
    elif cr == "memberkey:mgrctx":
        out.append("static WXNSmrPtr<qumo::pf::Instance> create(qumo::pf::InstanceManager& mgr, qumo::pf::Context* context);")
    elif kind == "subctx":
        out += ["static WXNSmrPtr<qumo::pf::Instance> create(qumo::pf::InstanceManager& mgr, WXNSmrPtr<IWexaValue>& firstRef,",
                "                                            WXNSmrPtr<IWexaValue>& secondRef, bool resolveFirstRef,",
                "                                            bool resolveSecondRef, qumo::pf::Context* context);"]
    elif kind in ("interop", "caller", "callerinterop"):
        out += ["static WXNSmrPtr<qumo::pf::Instance> create(WXNSmrPtr<IWexaValue>& firstRef, WXNSmrPtr<IWexaValue>& secondRef,",
                "                                            qumo::pf::InstanceManager& mgr, bool resolveFirstRef,",
                "                                            bool resolveSecondRef, qumo::pf::Context* context);"]
    else:
        raise SystemExit("%s: unknown create %s" % (n, cr))
    if "namekeys" in c.f:
        out.append("static WXNSmrPtr<IWexaInstanceName> createInstanceName(qumo::pf::Context* context,"
                   " qumo::pf::InstanceManager& mgr);")
    hn = c.f.get("handname")
    if c.form == "prop":
        hn = "ctx"
    if hn == "ctx":
        out.append("static WXNSmrPtr<IWexaInstanceName> createInstanceName(qumo::pf::Context* context);")
    elif hn == "ctxmgr":
        out.append("static WXNSmrPtr<IWexaInstanceName> createInstanceName(qumo::pf::Context* context,"
                   " qumo::pf::InstanceManager& mgr);")
    if c.getorcreate:
        out.append("// The one registered instance, found and refreshed or made.")
        out.append("static WXNSmrPtr<qumo::pf::Instance> createInstance(qumo::pf::InstanceManager& mgr,"
                   " qumo::pf::Context* context);")
    return out


def init_expr(p):
    if p.initial is not None:
        return p.initial
    return p.zero()


def body(fam, c):
    cfg = fam.cfg
    n = c.name
    base = c.base
    root = base is None
    own = c.own
    L = ["// Generated from %s by generate_bindings.py; do not edit." % cfg["table"],
         '#include "%s.h"' % n, "", '#include "CWexaClientObject.h"', '#include "ISubContext.h"', "",
         "namespace qumo {", "namespace %s {" % cfg["namespace"], "",
         'const WXNString %s::ClassName("%s");' % (n, n),
         "const unsigned int %s::NumberOfProperties = %d;" % (n, len(own)),
         "const unsigned int %s::NumberOfMethods = 0;" % n,
         "const bool %s::IsAssociation = %s;" % (n, "true" if c.assoc else "false"),
         "const char* const %s::PropertyTable[] = {%s};" % (n, ", ".join('"%s"' % p.name for p in own) or "NULL"),
         ""]
    inits = ["%s(%s)" % (p.member, init_expr(p)) for p in own if init_expr(p) is not None]
    L += ["%s::%s(qumo::pf::InstanceManager& manager) : %s" % (n, n, ", ".join(["%s(manager)" % (base or "qumo::pf::Instance")] + inits)),
          "{"]
    if fam.has_hooks(c):
        L.append("    construct();")
    L += ["}", ""]
    vc = value_ctor_params(fam, c)
    if vc is not None:
        names = {p.name for p in own}
        sig = ", ".join("%s %s" % (t, a) for t, a in vc)
        inits = ["%s(manager)" % (base or "qumo::pf::Instance")] + ["%s(%s)" % (p.member, p.name) for p in own]
        L += ["%s::%s(%s)" % (n, n, sig), "    : " + ", ".join(inits), "{"]
        for t, a in vc:
            if a != "manager" and a not in names:
                L.append("    (void)%s;" % a)
        if fam.has_hooks(c):
            L.append("    construct();")
        L += ["}", ""]
    L += ["%s::~%s()" % (n, n), "{"]
    if fam.has_hooks(c):
        L.append("    destruct();")
    L += ["}", ""]
    L += [
        "bool %s::operator==(const IWexaObject&) const { return false; }" % n,
        "const WXNString& %s::getClassName() const { return ClassName; }" % n,
        "const WXNString& %s::getKey() const { return ClassName; }" % n,
        "WXNString %s::getBaseClasses() const { return ClassName; }" % n,
        "void %s::notifyObservers() {}" % n,
        "void %s::removeFromObjectTable() {}" % n,
        "WXNSmrPtr<qumo::pf::Instance> %s::createInstance() { return WXNSmrPtr<qumo::pf::Instance>(); }" % n,
        "qumo::pf::InstanceList %s::createAllInstances() { return qumo::pf::InstanceList(); }" % n,
        "",
        "size_t %s::getNumberOfProperties(bool includeBaseclass) const" % n, "{"]
    if root:
        L += ["    (void)includeBaseclass;", "    return NumberOfProperties;"]
    else:
        L += ["    return includeBaseclass ? NumberOfProperties + %s::getNumberOfProperties(true) : NumberOfProperties;" % base]
    L += ["}", "", "const char* %s::_getPropertyName(unsigned int index)" % n, "{"]
    if own:
        L += ['    return index < NumberOfProperties ? PropertyTable[index] : "";']
    else:
        L += ["    (void)index;", '    return "";']
    L += ["}", "", "int %s::_getPropertyIndex(const WXNString& name)" % n, "{",
          "    for (unsigned int i = 0; i < NumberOfProperties; ++i) {",
          "        if (name.equalsIgnoreCase(WXNString(_getPropertyName(i))))",
          "            return static_cast<int>(i);",
          "    }",
          "    return -1;",
          "}", "",
          "WXNSmrPtr<IWexaProperty> %s::getPropertyAt(size_t index, bool includeBaseclass)" % n, "{"]
    if own:
        L.append("    switch (index) {")
        for i, p in enumerate(own):
            L += ["    case %d:" % i,
                  '        return ClassBinding::property("%s", %s, %s);' % (p.name, p.value_expr(), "true" if p.key else "false")]
        L += ["    default:", "        break;", "    }"]
    if root:
        L += ["    (void)includeBaseclass;", "    return WXNSmrPtr<IWexaProperty>();"]
    else:
        L += binding_views.inherited_at(fam.m, c, base, "index >= NumberOfProperties && includeBaseclass")
        L += ["    return WXNSmrPtr<IWexaProperty>();"]
    L += ["}", "",
          "WXNSmrPtr<IWexaProperty> %s::getPropertyByName(const WXNString& name, bool includeBaseclass)" % n, "{",
          "    int index = _getPropertyIndex(name);",
          "    if (index >= 0)",
          "        return %s::getPropertyAt(static_cast<size_t>(index), true);" % n]
    if root:
        L += ["    (void)includeBaseclass;", "    return WXNSmrPtr<IWexaProperty>();"]
    else:
        L += binding_views.inherited_by_name(fam.m, c, base) + ["    return WXNSmrPtr<IWexaProperty>();"]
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
    L += refresh(fam, c)
    if fam.ordinary(c) and c.form != "prop":
        L += ["void %s::updateInstance(qumo::pf::Context* context)" % n, "{",
              "    update(context);", "    %s::_buildAssociators(context);" % n, "}", ""]
    L += creation(fam, c)
    L += ["}  // namespace %s" % cfg["namespace"], "}  // namespace qumo", ""]
    return "\n".join(L)


def log_null():
    return "        ClassBinding::logNullContext(SOURCE, %s);" % NULL_TEXT


def compare(p, target, local, L, listname="changed"):
    if p.is_array:
        L.append('    ClassBinding::storeList(%s, %s, "%s", %s);' % (target, local, p.name, listname))
    elif p.rule == "notempty":
        L.append('    ClassBinding::storeNotEmpty(%s, %s, "%s", %s);' % (target, local, p.name, listname))
    elif p.type == "ref":
        L.append('    ClassBinding::storeSame(%s, %s, "%s", %s);' % (target, local, p.name, listname))
    else:
        L.append('    ClassBinding::store(%s, %s, "%s", %s);' % (target, local, p.name, listname))


def stamp():
    return "    setUpdateStamp(static_cast<time_t>(context->getCurrentTimeStamp()));"


def refresh(fam, c):
    n = c.name
    base = c.base
    form = c.form
    L = []
    if form in ("prop", "inherit"):
        return L
    if form in ("track", "cimxml"):
        L += ["void %s::update(qumo::pf::Context* context)" % n, "{",
              "    update(context, WXNSmrPtr<WXNValSlist<WXNString> >(), WXNSmrPtr<IWexaObject>());", "}", ""]
        L += ["void %s::update(qumo::pf::Context* context, WXNSmrPtr<WXNValSlist<WXNString> > changedProperties," % n,
              "                WXNSmrPtr<IWexaObject> previousInstance)", "{"]
        null = c.f.get("null", "logged")
        L.append("    if (context == NULL) {")
        if null == "logged":
            L.append(log_null())
        L += ["        return;", "    }"]
        L += ["    if (previousInstance.IsNull() && !getSmartThis().IsNull())",
              "        previousInstance = WXNSmrPtr<IWexaObject>(new CWexaClientObject(*this, true));"]
        stampat = c.f.get("stampat", "before")
        if form == "cimxml":
            L += [stamp(),
                  "    bool isSessionBased = _IsSessionBased;",
                  "    %s::updatePropertyValues(context, isSessionBased);" % n,
                  "    if (changedProperties.IsNull())",
                  "        changedProperties = WXNSmrPtr<WXNValSlist<WXNString> >(new WXNValSlist<WXNString>());",
                  '    ClassBinding::store(_IsSessionBased, isSessionBased, "IsSessionBased", *changedProperties);',
                  "    %s::update(context, changedProperties, previousInstance);" % base, "}", ""]
            return [l.replace("SOURCE", '"%s"' % fam.cfg["source"]) for l in L]
        if stampat == "before":
            L.append(stamp())
        nonsub = c.f.get("nonsub", "skip")
        if nonsub != "pass":
            L += ["    ISubContext* iContext = dynamic_cast<ISubContext*>(context);", "    if (iContext == NULL) {"]
            if nonsub == "skip":
                L.append("        return;")
            elif nonsub == "logged":
                L += [log_null(), "        return;"]
            elif nonsub.startswith("assert:"):
                L.append('        ClassBinding::fatalAssert("iContext != NULL", %s, "%s");' % (nonsub.split(":")[1], fam.unit(c)))
            L.append("    }")
        if stampat == "sub":
            L.append(stamp())
        order = c.f["order"].split(",") if "order" in c.f else [p.name for p in c.own]
        refreshed = []
        if "refresh" in c.f:
            name, getter = c.f["refresh"].split("@")
            refreshed.append((fam.find(c, name), getter, "equals"))
        for name in order:
            p = fam.find(c, name)
            if p.get:
                refreshed.append((p, p.get, None))
        for p, getter, rule in refreshed:
            expr = "getClassName()" if getter == "@class" else "iContext->%s()" % getter
            L.append("    %s %s = %s;" % (p.cpp, "new" + p.name, expr))
        L += ["    if (changedProperties.IsNull())",
              "        changedProperties = WXNSmrPtr<WXNValSlist<WXNString> >(new WXNValSlist<WXNString>());"]
        for p, getter, rule in refreshed:
            if rule == "equals":
                L += ["    if (!%s.equals(new%s)) {" % (p.member, p.name),
                      "        %s = new%s;" % (p.member, p.name),
                      '        changedProperties->append(WXNString("%s"));' % p.name, "    }"]
            else:
                compare(p, p.member, "new" + p.name, L, "*changedProperties")
        if base:
            L.append("    %s::update(context, changedProperties, previousInstance);" % base)
        else:
            L.append("    _fireIndications(IWexaIndication::IndicationChange, *changedProperties, previousInstance);")
        L += ["}", ""]
        return [l.replace("SOURCE", '"%s"' % fam.cfg["source"]) for l in L]
    # The one-argument forms.
    L += ["void %s::update(qumo::pf::Context* context)" % n, "{",
          "    if (context == NULL) {", log_null(), "        return;", "    }"]
    if form == "stamp":
        if base:
            L.append("    %s::update(context);" % base)
        L += [stamp(), "}", ""]
    elif form == "hook":
        L.append("    %s::update(context);" % base)
        L.append(stamp())
        entries = [(p, p.member) for p in c.own]
        extra = fam.extra(c)
        if extra:
            prop, pos, start = extra
            entries.insert(pos, (prop, prop.member, start))
        locals_mode = c.f.get("locals", "member")
        args = []
        for e in entries:
            p, member = e[0], e[1]
            start = e[2] if len(e) > 2 else locals_mode
            if start == "member":
                L.append("    %s %s = %s;" % (p.cpp, p.name, member))
            elif start == "const":
                L.append("    %s %s = %s;" % (p.cpp, p.name, p.local))
            else:
                z = p.zero()
                L.append("    %s %s%s;" % (p.cpp, p.name, " = " + z if z else ""))
            args.append(p.name)
        call = "updatePropertyValues" if fam.hook_virtual(c) else "%s::updatePropertyValues" % n
        L.append("    %s(%s);" % (call, ", ".join(["context"] + args)))
        L.append("    WXNValSlist<WXNString> changed;")
        for e in entries:
            compare(e[0], e[1], e[0].name, L)
        L += ["    _fireIndications(IWexaIndication::IndicationChange, changed, WXNSmrPtr<IWexaObject>());", "}", ""]
    elif form == "collection":
        L += ["    %s::update(context);" % base, stamp(), "    updatePropertyValues(context);",
              "    WXNValSlist<WXNString> changed;",
              "    _fireIndications(IWexaIndication::IndicationChange, changed, WXNSmrPtr<IWexaObject>());", "}", ""]
    elif form == "defaults":
        L += ["    %s::update(context);" % base, stamp(), "    WXNValSlist<WXNString> changed;"]
        for item in split_sets(c.f["set"]):
            name, value = item
            p = fam.find(c, name)
            L.append('    ClassBinding::store(%s, static_cast<%s>(%s), "%s", changed);' % (p.member, p.cpp, value, name))
        L += ["    _fireIndications(IWexaIndication::IndicationChange, changed, WXNSmrPtr<IWexaObject>());", "}", ""]
    elif form == "service":
        L += ["    %s::update(context);" % base, stamp(),
              "    ISubContext* iContext = dynamic_cast<ISubContext*>(context);",
              "    if (iContext == NULL)",
              '        ClassBinding::fatalAssert("iContext != NULL", 86, "%s");' % fam.unit(c),
              "    WXNValSlist<WXNString> changed;",
              '    ClassBinding::store(_Name, WXNString("VANTOR:IndicationService"), "Name", changed);',
              '    ClassBinding::store(_SystemCreationClassName, WXNString("QUMO_System"), "SystemCreationClassName", changed);',
              '    ClassBinding::store(_SystemName, iContext->GetSystemName(), "SystemName", changed);',
              '    ClassBinding::store(_CreationClassName, ClassName, "CreationClassName", changed);',
              '    ClassBinding::store(_FilterCreationEnabled, true, "FilterCreationEnabled", changed);',
              '    ClassBinding::store(_DeliveryRetryAttempts, static_cast<unsigned short>(3), "DeliveryRetryAttempts", changed);',
              '    ClassBinding::store(_DeliveryRetryInterval, 30ULL, "DeliveryRetryInterval", changed);',
              '    ClassBinding::store(_SubscriptionRemovalAction, static_cast<unsigned short>(3), "SubscriptionRemovalAction", changed);',
              '    ClassBinding::store(_SubscriptionRemovalTimeInterval, 0ULL, "SubscriptionRemovalTimeInterval", changed);',
              '    ClassBinding::store(_Started, true, "Started", changed);',
              "    _fireIndications(IWexaIndication::IndicationChange, changed, WXNSmrPtr<IWexaObject>());", "}", ""]
    return [l.replace("SOURCE", '"%s"' % fam.cfg["source"]) for l in L]


def split_sets(text):
    out = []
    for item in text.split(","):
        name, value = item.split(":", 1)
        out.append((name, value))
    return out


def creation(fam, c):
    n = c.name
    cr = c.f.get("create", "")
    kind = cr.split(":")[0]
    L = []
    if c.form == "prop":
        return L
    if kind == "ctxname" or kind == "memberkey":
        if kind == "ctxname" or cr == "memberkey:ctxmgr":
            L += ["WXNSmrPtr<qumo::pf::Instance> %s::create(qumo::pf::Context* context, qumo::pf::InstanceManager& mgr)" % n]
        else:
            L += ["WXNSmrPtr<qumo::pf::Instance> %s::create(qumo::pf::InstanceManager& mgr, qumo::pf::Context* context)" % n]
        L += ["{", "    %s* object = new %s(mgr);" % (n, n), "    WXNSmrPtr<qumo::pf::Instance> result(object);",
              "    result->update(context);"]
        if kind == "ctxname":
            L += ["    result->setInstanceName(%s::createInstanceName(context, mgr));" % n]
        else:
            L.append("    ClassBinding::PropertyList keys = ClassBinding::newKeys();")
            for p in fam.chain_keys(c):
                L.append('    keys->append(ClassBinding::property("%s", %s, true));' % (p.name, p.value_expr("object->" + p.member)))
            if not fam.chain_keys(c):
                L.append("    (void)object;")
            path = c.f.get("path", "interop")
            pexpr = "ClassBinding::interopPath(mgr)" if path == "interop" else "WXNSmrPtr<IWexaNameSpacePath>()"
            L += ["    result->setInstanceName(ClassBinding::instanceName(result->getClassName(), keys, %s));" % pexpr]
        L += ["    mgr.registerInstance(result);", "    return result;", "}", ""]
    elif kind in ("subctx", "interop", "caller", "callerinterop"):
        first, second = fam.roles(c)
        if kind == "subctx":
            L += ["WXNSmrPtr<qumo::pf::Instance> %s::create(qumo::pf::InstanceManager& mgr, WXNSmrPtr<IWexaValue>& firstRef," % n,
                  "                                         WXNSmrPtr<IWexaValue>& secondRef, bool resolveFirstRef,",
                  "                                         bool resolveSecondRef, qumo::pf::Context* context)", "{",
                  "    ISubContext* subContext = dynamic_cast<ISubContext*>(context);",
                  "    if (subContext == NULL)",
                  '        ClassBinding::fatalAssert("subContext != NULL", %s, "%s");' % (cr.split(":")[1], fam.unit(c))]
        else:
            L += ["WXNSmrPtr<qumo::pf::Instance> %s::create(WXNSmrPtr<IWexaValue>& firstRef, WXNSmrPtr<IWexaValue>& secondRef," % n,
                  "                                         qumo::pf::InstanceManager& mgr, bool resolveFirstRef,",
                  "                                         bool resolveSecondRef, qumo::pf::Context* context)", "{"]
        L += ["    %s* object = new %s(mgr);" % (n, n), "    WXNSmrPtr<qumo::pf::Instance> result(object);",
              "    result->update(context);",
              "    mgr.associate(firstRef, secondRef, result, ClassName, resolveFirstRef, resolveSecondRef);",
              "    object->setRefs(firstRef, secondRef);"]
        if kind == "subctx":
            L += ["    subContext->SetSubscriptionFilter(firstRef);",
                  "    subContext->SetSubscriptionHandler(secondRef);",
                  "    result->setInstanceName(%s::createInstanceName(context, mgr));" % n]
        else:
            L.append("    ClassBinding::PropertyList keys = ClassBinding::newKeys();")
            if kind == "interop":
                for r in (first, second):
                    L.append('    keys->append(ClassBinding::property("%s", ClassBinding::pathValue(object->%s), true));' % (r.name, r.member))
                pexpr = "ClassBinding::interopPath(mgr)"
            else:
                flag = "true" if kind == "callerinterop" else "false"
                L.append('    keys->append(ClassBinding::property("%s", firstRef, %s));' % (first.name, flag))
                L.append('    keys->append(ClassBinding::property("%s", secondRef, %s));' % (second.name, flag))
                pexpr = "ClassBinding::interopPath(mgr)" if kind == "callerinterop" else "WXNSmrPtr<IWexaNameSpacePath>()"
            L.append("    result->setInstanceName(ClassBinding::instanceName(result->getClassName(), keys, %s));" % pexpr)
        L += ["    mgr.registerInstance(result);", "    return result;", "}", ""]
    if "namekeys" in c.f:
        L += ["WXNSmrPtr<IWexaInstanceName> %s::createInstanceName(qumo::pf::Context* context, qumo::pf::InstanceManager& mgr)" % n,
              "{", "    ISubContext* subContext = dynamic_cast<ISubContext*>(context);",
              "    if (subContext == NULL)", "        return WXNSmrPtr<IWexaInstanceName>();",
              "    ClassBinding::PropertyList keys = ClassBinding::newKeys();"]
        for item in c.f["namekeys"].split(","):
            key, src = item.split("@")
            p = fam.find(c, key)
            if src == "ClassName":
                val = "ClassBinding::stringValue(ClassName)"
            elif p.type == "ref":
                val = "subContext->%s()" % src
            else:
                val = "ClassBinding::stringValue(subContext->%s())" % src
            L.append('    keys->append(ClassBinding::property("%s", %s, true));' % (key, val))
        L += ["    return ClassBinding::instanceName(ClassName, keys,",
              "                                      ClassBinding::namespacePath(mgr, subContext->GetCurrentNameSpace()));",
              "}", ""]
    if c.getorcreate:
        L += ["WXNSmrPtr<qumo::pf::Instance> %s::createInstance(qumo::pf::InstanceManager& mgr, qumo::pf::Context* context)" % n,
              "{",
              "    WXNSmrPtr<IWexaObject> found = mgr.getInstance(createInstanceName(context));",
              "    if (found.IsNull())",
              "        return create(mgr, context);",
              "    WXNSmrPtr<qumo::pf::Instance> instance;",
              "    ForceCopySmrPtr(instance, found);",
              "    instance->updateInstance(context);",
              "    return instance;",
              "}", ""]
    return L


def user_half(fam, c):
    """The stub hooks of a class without a hand-filled half."""
    cfg = fam.cfg
    n = c.name
    L = ["// Generated from %s by generate_bindings.py: the hooks of a class" % cfg["table"],
         "// whose hand-filled half holds nothing of its own.",
         '#include "%s.h"' % n, "", "namespace qumo {", "namespace %s {" % cfg["namespace"], ""]
    if fam.has_hooks(c):
        L += ["void %s::construct() {}" % n, "void %s::destruct() {}" % n, ""]
    hp = fam.hook_params(c)
    if hp is not None:
        L += ["void %s::updatePropertyValues(%s)" % (n, cast_args(hp)), "{", "    (void)context;"]
        L += ["    (void)%s;" % a for _, a in hp]
        L += ["}", ""]
    if fam.ordinary(c):
        L += ["WXNObjectList %s::associators(const WXNString&, const WXNString&, bool&, qumo::pf::Context*)" % n,
              "{", "    return WXNObjectList(new WXNValSlist<WXNSmrPtr<IWexaObject> >());", "}", "",
              "void %s::destroy() {}" % n,
              "void %s::associate(const WXNString&, WXNSmrPtr<qumo::pf::Instance>) {}" % n,
              "void %s::disAssociate(const WXNString&, WXNSmrPtr<qumo::pf::Instance>) {}" % n,
              "void %s::_buildAssociators(qumo::pf::Context*) {}" % n, ""]
    else:
        first, second = fam.roles(c)
        props = [first, second]
        L += ["void %s::setRefs(WXNSmrPtr<IWexaValue> firstRef, WXNSmrPtr<IWexaValue> secondRef)" % n, "{",
              "    %s = firstRef;" % first.member, "    %s = secondRef;" % second.member, "}", "",
              "void %s::destroy(const WXNString& associatedRole)" % n, "{",
              "    qumo::pf::InstanceManager& mgr = getInstanceManager();",
              "    WXNSmrPtr<qumo::pf::Instance> self = getSmartThis();",
              "    if (associatedRole.isNull()) {"]
        for p in props:
            L.append('        mgr.disAssociate(getPropertyByName("%s", true)->getValue(), self, ClassName);' % p.name)
        L += ["    } else {",
              "        mgr.disAssociate(getPropertyByName(associatedRole, true)->getValue(), self, ClassName);",
              "    }", "    mgr.deregisterInstance(self);", "}", ""]
    hn = c.f.get("handname")
    if c.form == "prop":
        hn = "ctx"
    if hn == "ctx":
        L += ["WXNSmrPtr<IWexaInstanceName> %s::createInstanceName(qumo::pf::Context*)" % n,
              "{", "    return WXNSmrPtr<IWexaInstanceName>();", "}", ""]
    elif hn == "ctxmgr":
        L += ["WXNSmrPtr<IWexaInstanceName> %s::createInstanceName(qumo::pf::Context*, qumo::pf::InstanceManager&)" % n,
              "{", "    return WXNSmrPtr<IWexaInstanceName>();", "}", ""]
    if c.form == "prop":
        L += prop_stub(fam, c)
    L += ["}  // namespace %s" % cfg["namespace"], "}  // namespace qumo", ""]
    return "\n".join(L)


def prop_stub(fam, c):
    """The refresh and creation of a class that only holds properties: a
    stamp and an empty change report; named by its class alone."""
    n = c.name
    if c.f.get("update3") == "hand":
        L = ["void %s::update(qumo::pf::Context* context)" % n, "{",
             "    update(context, WXNSmrPtr<WXNValSlist<WXNString> >(), WXNSmrPtr<IWexaObject>());", "}", ""]
    else:
        L = ["void %s::update(qumo::pf::Context* context)" % n, "{",
             "    if (context == NULL)", "        return;", stamp(),
             "    WXNValSlist<WXNString> changed;",
             "    _fireIndications(IWexaIndication::IndicationChange, changed, WXNSmrPtr<IWexaObject>());", "}", ""]
    if c.f.get("update3") == "hand":
        L += ["void %s::update(qumo::pf::Context* context, WXNSmrPtr<WXNValSlist<WXNString> > changedProperties," % n,
              "                WXNSmrPtr<IWexaObject> previousInstance)", "{",
              "    if (context == NULL)", "        return;", stamp(),
              "    if (changedProperties.IsNull())",
              "        changedProperties = WXNSmrPtr<WXNValSlist<WXNString> >(new WXNValSlist<WXNString>());",
              "    _fireIndications(IWexaIndication::IndicationChange, *changedProperties, previousInstance);", "}", ""]
    L += ["void %s::updateInstance(qumo::pf::Context* context)" % n, "{",
          "    update(context);", "    %s::_buildAssociators(context);" % n, "}", "",
          "WXNSmrPtr<qumo::pf::Instance> %s::create(qumo::pf::Context* context, qumo::pf::InstanceManager& mgr)" % n, "{",
          "    WXNSmrPtr<qumo::pf::Instance> result(new %s(mgr));" % n,
          "    result->update(context);",
          "    result->setInstanceName(ClassBinding::instanceName(result->getClassName(), ClassBinding::newKeys(),",
          "                                                       WXNSmrPtr<IWexaNameSpacePath>()));",
          "    mgr.registerInstance(result);", "    return result;", "}", ""]
    return L


def write_all(model, cfg, source_dir, out_dir, fragments, write):
    fam = Family(model, cfg)
    for c in model.classes:
        write(os.path.join(out_dir, c.name + ".h"), header(fam, c, fragments))
        write(os.path.join(out_dir, c.name + ".cpp"), body(fam, c))
        stub = os.path.join(out_dir, "My" + c.name + ".cpp")
        if os.path.exists(os.path.join(source_dir, "My" + c.name + ".cpp")):
            if os.path.exists(stub):
                os.remove(stub)
        else:
            write(stub, user_half(fam, c))

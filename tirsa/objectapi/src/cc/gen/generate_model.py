#!/usr/bin/env python3
"""Writes the object layer's generated model classes from their description.

The description is a set of text files (model/*.model) read together; their
order does not matter. Each error names the file and line it found:
"CIM_Foo.model:12: unknown CIM type uint17".

Lines
-----
A line holds words separated by blanks. "#" starts a comment when it stands
outside a quoted text; blank lines are ignored. Indentation is free and only
helps the reader: every line belongs to the element opened last. A quoted text
is written "like this", with \\" for a quote and \\\\ for a backslash.

Qualifier definitions (the process-wide table):

    qualifier <Stored> <type> <flags> [<default>]

  <Stored> is the stored name ("Maxlen", "Vantor_tirsa_isleaf"); the accessor
  is get<Stored>QualifierDef. <type> is a CIM type (string[] for an array).
  <flags> is the flag word, hexadecimal: scope bits, 0x2000 for an array,
  0x4000 when a default follows. <default> is true, false, a quoted text, or
  <type>:<number> for a number held in another type than the definition's
  ("sint32:0").

Classes:

    class <Name> : <Super>
        note "<text>"
        qual <Qualifier> [<value> ...]
        property <Name> <type> [default=<value>] [ref=<Class>] [override] [modelpath]
            qual ...
            map "<ValueMap entry>" ["<Values entry>"]
        method <Name> <return type>
            qual ...
            map ...
            param <Name> <type> [ref=<Class>]
                qual ...
                map ...

  <Super> is a described class, or Instance, Indication or Association for a
  root. A class block runs to the next "class" line or the end of its file.
  A note line (class level only, any number) is written as a comment above
  the class in its header.
  Properties and methods keep the order of their lines, and each element's
  qualifiers keep the order of theirs: nothing is sorted.

  <type>: boolean uint8 sint8 uint16 sint16 uint32 sint32 uint64 sint64
  real32 real64 char16 string datetime reference, each with "[]" for an array.
  A reference names the class it refers to with ref=; the definition of a
  reference without ref= (an embedded instance) names no class and its
  accessors take RcoRef of Instance; a method's reference parameter with
  ref= takes RcoRef of that class.

  A reference property with ref= is an end of an association (a class whose
  root is Association): it has no accessors and no call markers, only a
  getter get<Name>() that is not virtual and gives ConstRcoRef of the class
  it names. Every view of the association declares the getters of all its
  ends, its own or inherited, so a subclass that narrows an end hides the
  getter above it. A class that declares an end (it must have two) has the
  static traversals: references(<end>Ref, remoteClass, resultClass,
  roleName, constraints) from each end, yielding the association's views,
  and associators(<end>Ref, assocClass, resultClass, roleName,
  resultRoleName, constraints), yielding the other end's. They hand their
  arguments to the end's session unchanged; a null end or one without a
  session gives an empty iterator. The class declares <View>Ref,
  Const<View>Ref and <View>IteratorRef for the views its members name.

  modelpath marks a reference without ref= that holds a model path: it
  gets, after its five accessors, get<Name>(String&) giving the instance
  name text of the instance referred to, and set<Name>(const String&),
  which asks the instance's session for the instance of that name and hands
  it to the reference setter. A property declared again keeps the mark. A parameter whose Out qualifier is true
  is passed by modifiable reference, every other by constant reference.

  A qualifier is named as the schema writes it (ValueMap, MaxLen); it must
  have a definition, whose stored name it matches without regard to case.
  Its values follow its name and take the definition's type:
    - boolean: true or false; a bare boolean qualifier is true;
    - numbers: decimal, or hexadecimal after 0x;
    - texts: quoted; an array qualifier takes several texts, and a line
      "+ <text> ..." appends more to the qualifier above it;
    - null: a value of the definition's type that holds nothing (not for
      boolean qualifiers, which a null value would make true);
    - a bare Description holds "[See documentation for description.]".
  "map" lines list a value map row by row as the schema's tables do: the
  first text goes to the element's ValueMap qualifier, the second to its
  Values qualifier. Both qualifiers are declared with qual lines, which fix
  their place in the chain; the two lists must end up equally long.

  Each value map gives one constant per entry, k<owner>_<name>, the owner
  being the property, the method (its return value) or <method>_<param>. The
  name is the Values text (the ValueMap text where there is no Values):
  letters, digits and "_" are kept, blank, "/" and "-" become "_", any other
  byte becomes "x", two hex digits and "x"; a text with parentheses also
  gives the name with every such byte as "_". A number entry holds itself, a
  range "lo..hi" or "lo.." its lower bound, a bare ".." one more than the
  entry before it; a string map's constant points at the ValueMap text. The
  element's validator accepts the map's entries and ranges, and every value
  when the map holds a bare "..".

  default= takes a value of the property's type (a number, true, false), or
  a quoted text, which is stored as a string value whatever the property's
  type. override marks a property that the class declares again: its
  accessors replace the superclass's. A property that hides an inherited one
  without override, or override without an inherited property, is an error.

Example:

    class CIM_ManagedElement : Instance
        qual Abstract
        qual Description
        qual UMLPackagePath "CIM::Core::CoreElements"
        qual Version "2.19.0"
        property Caption string
            qual Description
            qual MaxLen 64
        property Generation uint64
            qual Description
            qual Experimental

    class CIM_Sample : CIM_ManagedElement
        qual Description
        qual Version "1.0.0"
        property Mode uint16 default=2
            qual Description
            qual ValueMap
            qual Values
            map "2" "Enabled"
            map "3" "Disabled"
            map ".." "DMTF Reserved"

What is written (into OUTPUT_DIR): <Class>.h and src/<Class>.cpp per class,
QualifierDefs.h and src/QualifierDefs.cpp, ApiStringTable.h and
src/ApiStringTable.cpp. A file whose text is unchanged is not rewritten.

A library of its own on top of the object layer's classes names the object
layer's description with --import and itself with --module <Module>: its
classes may derive from the imported ones and use their qualifier
definitions, and only its own are written, with <Module>QualifierDefs.h and
<Module>StringTable.h (the names the imported table lacks) in place of the
shared files.

    generate_model.py --list [OPTIONS] MODEL_FILE...     (the files it would write)
    generate_model.py [OPTIONS] OUTPUT_DIR MODEL_FILE...
    OPTIONS: --import MODEL_FILE (repeatable) --module <Module>
"""

import os
import sys

DESCRIPTION_TEXT = "[See documentation for description.]"
NAMESPACE = "com::vantor::pelk::tirsa::api"
INCLUDE_DIR = "com/vantor/pelk/tirsa/api"
ROOTS = {"Instance": "Instance.h", "Indication": "Instance.h", "Association": "Instance.h"}
# Names a property may not take: its accessors would hide the instance's own.
RESERVED = {"Class", "Property", "Properties", "Instances", "Namespace", "Session"}


class ModelError(Exception):
    def __init__(self, where, message):
        Exception.__init__(self, "%s:%d: %s" % (where[0], where[1], message))


class CimType:
    """One CIM element type: its code, accessor type and Value getter."""

    def __init__(self, name, enum, cpp, getter, lo=None, hi=None):
        self.name, self.enum, self.cpp, self.getter = name, enum, cpp, getter
        self.lo, self.hi = lo, hi

    @property
    def integer(self):
        return self.lo is not None


TYPES = {t.name: t for t in [
    CimType("boolean", "TYPE_BOOLEAN", "bool", "getBoolean"),
    CimType("uint8", "TYPE_UINT8", "uint8", "getUint8", 0, 2**8 - 1),
    CimType("sint8", "TYPE_SINT8", "sint8", "getSint8", -2**7, 2**7 - 1),
    CimType("uint16", "TYPE_UINT16", "uint16", "getUint16", 0, 2**16 - 1),
    CimType("sint16", "TYPE_SINT16", "sint16", "getSint16", -2**15, 2**15 - 1),
    CimType("uint32", "TYPE_UINT32", "uint32", "getUint32", 0, 2**32 - 1),
    CimType("sint32", "TYPE_SINT32", "sint32", "getSint32", -2**31, 2**31 - 1),
    CimType("uint64", "TYPE_UINT64", "uint64", "getUint64", 0, 2**64 - 1),
    CimType("sint64", "TYPE_SINT64", "sint64", "getSint64", -2**63, 2**63 - 1),
    CimType("real32", "TYPE_REAL32", "real32", "getReal32"),
    CimType("real64", "TYPE_REAL64", "real64", "getReal64"),
    CimType("char16", "TYPE_CHAR16", "char16", "getChar16"),
    CimType("string", "TYPE_STRING", "String", "getString"),
    CimType("datetime", "TYPE_DATETIME", "DateTime", "getDateTime"),
    CimType("reference", "TYPE_REFERENCE", "InstanceRef", "getReference"),
]}


class TypeUse:
    """A CIM type as an element uses it: the element type, maybe an array."""

    def __init__(self, text, where):
        self.array = text.endswith("[]")
        base = text[:-2] if self.array else text
        if base not in TYPES:
            raise ModelError(where, "unknown CIM type %s" % text)
        self.base = TYPES[base]

    @property
    def enum(self):
        return self.base.enum + ("_ARRAY" if self.array else "")

    def __str__(self):
        return self.base.name + ("[]" if self.array else "")


# ---------------------------------------------------------------- reading

def tokens(text, where):
    """The words of one line; quoted texts come back as ('"', text)."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if c.isspace():
            i += 1
        elif c == "#":
            break
        elif c == '"':
            i += 1
            buf = []
            while True:
                if i >= n:
                    raise ModelError(where, "unterminated quoted text")
                c = text[i]
                if c == "\\":
                    if i + 1 >= n or text[i + 1] not in '"\\':
                        raise ModelError(where, "bad escape in quoted text")
                    buf.append(text[i + 1])
                    i += 2
                elif c == '"':
                    i += 1
                    break
                else:
                    buf.append(c)
                    i += 1
            if i < n and not text[i].isspace() and text[i] != "#":
                raise ModelError(where, "blank expected after quoted text")
            out.append(('"', "".join(buf)))
        else:
            j = i
            while j < n and not text[j].isspace():
                if text[j] == '"':
                    # default="text" keeps its quoted part as one word.
                    k = j + 1
                    while k < n and text[k] != '"':
                        k += 2 if text[k] == "\\" else 1
                    j = k + 1
                else:
                    j += 1
            out.append(text[i:j])
            i = j
    return out


def word_text(word):
    return word[1] if isinstance(word, tuple) else word


def parse_quoted(raw, where):
    """A default= value written "text"."""
    toks = tokens(raw, where)
    if len(toks) != 1 or not isinstance(toks[0], tuple):
        raise ModelError(where, "bad quoted text %s" % raw)
    return toks[0][1]


def parse_int(text, where, what):
    try:
        neg = text.startswith("-")
        body = text[1:] if neg else text
        if body.lower().startswith("0x"):
            value = int(body[2:], 16)
        else:
            if not body.isdigit():
                raise ValueError
            value = int(body, 10)
        return -value if neg else value
    except ValueError:
        raise ModelError(where, "%s: %s is not a number" % (what, text))


class QualDef:
    def __init__(self, where, words):
        if len(words) not in (3, 4) or any(isinstance(w, tuple) for w in words[:3]):
            raise ModelError(where, "qualifier line: qualifier <Stored> <type> <flags> [<default>]")
        self.where = where
        self.name = words[0]
        if self.name != self.name[:1].upper() + self.name[1:].lower():
            raise ModelError(where, "stored qualifier name %s must be capitalised with the rest "
                             "in lower case" % self.name)
        self.type = TypeUse(words[1], where)
        if not words[2].lower().startswith("0x"):
            raise ModelError(where, "qualifier %s: flags %s must be hexadecimal"
                             % (self.name, words[2]))
        self.flags = parse_int(words[2], where, "qualifier %s flags" % self.name)
        self.default = None  # (type enum, C++ value expression)
        if len(words) == 4:
            self.default = self.parse_default(words[3], where)
        if bool(self.flags & 0x4000) != (self.default is not None):
            raise ModelError(where, "qualifier %s: flag 0x4000 goes with a default, and only "
                             "with one" % self.name)
        if bool(self.flags & 0x2000) != self.type.array:
            raise ModelError(where, "qualifier %s: flag 0x2000 goes with an array type, and "
                             "only with one" % self.name)
        if self.flags & ~0x7FFF:
            raise ModelError(where, "qualifier %s: unknown flag bits" % self.name)
        if self.flags & 0x180 and self.flags & 0x1FF != 0x1FF:
            raise ModelError(where, "qualifier %s: scope bits 0x80 and 0x100 stand only in the "
                             "scope any (0x1FF)" % self.name)

    def parse_default(self, word, where):
        if isinstance(word, tuple):
            return ("TYPE_STRING", cpp_string(word[1]))
        if word in ("true", "false"):
            return ("TYPE_BOOLEAN", word)
        if ":" in word:
            tname, num = word.split(":", 1)
            if tname not in TYPES or not TYPES[tname].integer:
                raise ModelError(where, "unknown CIM type %s" % tname)
            t = TYPES[tname]
            value = parse_int(num, where, "qualifier %s default" % self.name)
            return (t.enum, "static_cast<Value::%s>(%d)" % (t.cpp, value))
        t = self.type.base
        if t.integer and not self.type.array:
            value = parse_int(word, where, "qualifier %s default" % self.name)
            return (t.enum, "static_cast<Value::%s>(%d)" % (t.cpp, value))
        raise ModelError(where, "qualifier %s: bad default %s" % (self.name, word))

    @property
    def accessor(self):
        return "get%sQualifierDef" % self.name


class Qual:
    def __init__(self, where, defn, written, words):
        self.where, self.defn, self.written = where, defn, written
        self.values = []
        self.filled = False  # takes its list from map rows
        t = defn.type
        if t.array:
            for w in words:
                if not isinstance(w, tuple):
                    raise ModelError(where, "qualifier %s takes quoted texts" % written)
                self.values.append(w[1])
            return
        if len(words) > 1:
            raise ModelError(where, "qualifier %s takes one value" % written)
        if not words:
            if t.base.name == "boolean":
                self.values = [True]
            elif defn.name == "Description":
                self.values = [DESCRIPTION_TEXT]
            else:
                raise ModelError(where, "qualifier %s needs a value" % written)
            return
        w = words[0]
        if w == "null" and t.base.name != "boolean":
            # A value of the definition's type that holds nothing.
            self.values = [None]
            return
        if t.base.name == "boolean":
            if w not in ("true", "false"):
                raise ModelError(where, "qualifier %s takes true or false" % written)
            self.values = [w == "true"]
        elif t.base.integer:
            if isinstance(w, tuple):
                raise ModelError(where, "qualifier %s takes a number" % written)
            value = parse_int(w, where, "qualifier %s" % written)
            if not t.base.lo <= value <= t.base.hi:
                raise ModelError(where, "qualifier %s: %d is out of range" % (written, value))
            self.values = [value]
        elif t.base.name == "string":
            if not isinstance(w, tuple):
                raise ModelError(where, "qualifier %s takes a quoted text" % written)
            self.values = [w[1]]
        else:
            raise ModelError(where, "qualifier %s: values of type %s are not supported"
                             % (written, t))

    def value_expr(self, builder):
        t = self.defn.type
        if t.array:
            return builder + "()"
        v = self.values[0]
        if v is None:
            return "Value(Type::%s)" % t.enum
        if t.base.name == "boolean":
            return "Value(%s, Type::TYPE_BOOLEAN)" % ("true" if v else "false")
        if t.base.integer:
            return "Value(static_cast<Value::%s>(%s), Type::%s)" % (t.base.cpp, int_literal(v),
                                                                    t.enum)
        return "Value(%s, Type::TYPE_STRING)" % cpp_string(v)


class Element:
    """Something that carries qualifiers: class, property, method, parameter."""

    def __init__(self, where, name):
        self.where, self.name = where, name
        self.quals = []
        self.rows = []  # (where, ValueMap text, Values text or None)

    def find_qual(self, stored):
        for q in self.quals:
            if q.defn.name == stored:
                return q
        return None

    def finish(self):
        vm, vs = self.find_qual("Valuemap"), self.find_qual("Values")
        if self.rows:
            if vm is None:
                raise ModelError(self.rows[0][0], "map rows for %s without a ValueMap qualifier"
                                 % self.name)
            for q in (vm, vs):
                if q is not None and q.values:
                    raise ModelError(self.rows[0][0], "%s of %s is given both inline and by map "
                                     "rows" % (q.written, self.name))
            vm.values = [r[1] for r in self.rows]
            if vs is not None:
                vs.values = [r[2] for r in self.rows if r[2] is not None]
            elif any(r[2] is not None for r in self.rows):
                raise ModelError(self.rows[0][0], "map rows of %s give Values texts, but %s has "
                                 "no Values qualifier" % (self.name, self.name))
        if vm is not None and vs is not None and len(vm.values) != len(vs.values):
            raise ModelError(vs.where, "ValueMap and Values of %s have different lengths (%d and "
                             "%d)" % (self.name, len(vm.values), len(vs.values)))

    def value_map(self):
        vm = self.find_qual("Valuemap")
        if vm is None:
            return None
        vs = self.find_qual("Values")
        return (vm, vm.values, vs.values if vs is not None else None)


class Typed(Element):
    def __init__(self, where, name, words, options):
        Element.__init__(self, where, name)
        if not words:
            raise ModelError(where, "%s needs a type" % name)
        self.type = TypeUse(word_text(words[0]), where)
        self.ref = None
        self.default = None
        self.override = False
        self.modelpath = False
        for w in words[1:]:
            text = word_text(w)
            key, _, val = text.partition("=")
            if key == "ref" and "ref" in options and val:
                if self.type.base.name != "reference":
                    raise ModelError(where, "ref= on %s, which is not a reference" % name)
                self.ref = val
            elif key == "default" and "default" in options and val:
                self.default = val
            elif text == "override" and "override" in options:
                self.override = True
            elif text == "modelpath" and "modelpath" in options:
                self.modelpath = True
            else:
                raise ModelError(where, "unknown option %s" % text)


class Prop(Typed):
    def __init__(self, where, words):
        Typed.__init__(self, where, words[0], words[1:], ("ref", "default", "override",
                                                          "modelpath"))
        if self.name in RESERVED:
            raise ModelError(where, "property name %s would hide an operation of Instance"
                             % self.name)
        self.index = 0
        if self.default is not None:
            self.default = self.parse_default(self.default, where)
        if self.modelpath and (self.type.base.name != "reference" or self.type.array
                               or self.ref):
            raise ModelError(where, "modelpath on %s, which is not a reference without ref="
                             % self.name)
        if self.end and self.default is not None:
            raise ModelError(where, "the reference end %s takes no default" % self.name)

    @property
    def end(self):
        """A reference naming its class: an association end with one typed getter."""
        return self.ref is not None and not self.type.array

    def parse_default(self, raw, where):
        if raw.startswith('"'):
            return "Value(%s, Type::TYPE_STRING)" % cpp_string(parse_quoted(raw, where))
        t = self.type
        if t.array:
            raise ModelError(where, "an array property takes no default")
        if t.base.name == "boolean" and raw in ("true", "false"):
            return "Value(%s, Type::TYPE_BOOLEAN)" % raw
        if t.base.integer:
            value = parse_int(raw, where, "default of %s" % self.name)
            if not t.base.lo <= value <= t.base.hi:
                raise ModelError(where, "default of %s: %d is out of range" % (self.name, value))
            return "Value(static_cast<Value::%s>(%s), Type::%s)" % (t.base.cpp,
                                                                    int_literal(value), t.enum)
        raise ModelError(where, "bad default %s for %s" % (raw, self.name))


class Param(Typed):
    def __init__(self, where, words):
        Typed.__init__(self, where, words[0], words[1:], ("ref",))

    @property
    def output(self):
        q = self.find_qual("Out")
        return q is not None and q.values[0] is True


class Method(Element):
    def __init__(self, where, words):
        Element.__init__(self, where, words[0])
        if len(words) != 2:
            raise ModelError(where, "method line: method <Name> <return type>")
        self.type = TypeUse(word_text(words[1]), where)
        if self.type.array:
            raise ModelError(where, "method %s: an array return type is not supported"
                             % self.name)
        self.params = []


class Cls(Element):
    def __init__(self, where, words):
        if len(words) != 3 or words[1] != ":":
            raise ModelError(where, "class line: class <Name> : <Super>")
        Element.__init__(self, where, words[0])
        self.super = words[2]
        self.props = []
        self.methods = []
        self.notes = []


class Model:
    def __init__(self):
        self.qualdefs = {}   # lower-case stored name -> QualDef
        self.classes = {}    # name -> Cls
        self.order = []      # classes in reading order
        self.pending = []    # qualifier lines, resolved once every table is read

    def read(self, path, imported=False):
        base = os.path.basename(path)
        with open(path, encoding="utf-8") as f:
            lines = f.read().split("\n")
        cls = elem = method = None
        pending = []  # (where, words): qualifier lines wait for the table
        for lineno, text in enumerate(lines, 1):
            where = (base, lineno)
            words = tokens(text, where)
            if not words:
                continue
            kw, rest = words[0], words[1:]
            if isinstance(kw, tuple):
                raise ModelError(where, "a line starts with a keyword")
            if kw == "qualifier":
                d = QualDef(where, rest)
                d.imported = imported
                if d.name.lower() in self.qualdefs:
                    first = self.qualdefs[d.name.lower()].where
                    raise ModelError(where, "duplicate qualifier definition %s (first at %s:%d)"
                                     % (d.name, first[0], first[1]))
                self.qualdefs[d.name.lower()] = d
                cls = elem = method = None
            elif kw == "class":
                cls = Cls(where, rest)
                cls.imported = imported
                if cls.name in self.classes:
                    first = self.classes[cls.name].where
                    raise ModelError(where, "duplicate class %s (first at %s:%d)"
                                     % (cls.name, first[0], first[1]))
                self.classes[cls.name] = cls
                self.order.append(cls)
                elem, method = cls, None
            elif cls is None:
                raise ModelError(where, "%s outside a class" % kw)
            elif kw == "property":
                if not rest or isinstance(rest[0], tuple):
                    raise ModelError(where, "property line: property <Name> <type> [options]")
                if cls.methods:
                    raise ModelError(where, "property %s after the methods of %s"
                                     % (rest[0], cls.name))
                elem = add_member(cls.props, Prop(where, rest), "property", "class " + cls.name)
                method = None
            elif kw == "method":
                if not rest or isinstance(rest[0], tuple):
                    raise ModelError(where, "method line: method <Name> <return type>")
                method = elem = add_member(cls.methods, Method(where, rest), "method",
                                           "class " + cls.name)
            elif kw == "param":
                if method is None:
                    raise ModelError(where, "param outside a method")
                if not rest or isinstance(rest[0], tuple):
                    raise ModelError(where, "param line: param <Name> <type> [ref=<Class>]")
                elem = add_member(method.params, Param(where, rest), "parameter",
                                  "method " + method.name)
            elif kw == "qual":
                if not rest or isinstance(rest[0], tuple):
                    raise ModelError(where, "qual line: qual <Qualifier> [<value> ...]")
                pending.append((elem, where, rest))
                elem.quals.append(None)  # holds the place in the chain
            elif kw == "+":
                if not elem.quals:
                    raise ModelError(where, "+ line without a qualifier above it")
                pending.append((elem, where, ["+"] + rest))
            elif kw == "note":
                if elem is not cls or len(rest) != 1 or not isinstance(rest[0], tuple):
                    raise ModelError(where, 'note line: note "<text>", in a class block before '
                                     'its first property or method')
                cls.notes.append(rest[0][1])
            elif kw == "map":
                texts = [w for w in rest if isinstance(w, tuple)]
                if len(texts) != len(rest) or len(texts) not in (1, 2):
                    raise ModelError(where, 'map line: map "<ValueMap entry>" ["<Values entry>"]')
                elem.rows.append((where, texts[0][1], texts[1][1] if len(texts) > 1 else None))
            else:
                raise ModelError(where, "unknown keyword %s" % kw)
        self.pending.extend(pending)

    def resolve(self):
        """Qualifiers against the table, then the checks across classes."""
        slots = {}
        for elem, where, words in self.pending:
            if words[0] == "+":
                q = slots.get(id(elem))
                if q is None:
                    raise ModelError(where, "+ line without a qualifier above it")
                if not q.defn.type.array:
                    raise ModelError(where, "+ line under %s, which takes no list" % q.written)
                for w in words[1:]:
                    if not isinstance(w, tuple):
                        raise ModelError(where, "qualifier %s takes quoted texts" % q.written)
                    q.values.append(w[1])
                continue
            written = words[0]
            defn = self.qualdefs.get(written.lower())
            if defn is None:
                raise ModelError(where, "qualifier %s has no definition" % written)
            q = Qual(where, defn, written, words[1:])
            idx = elem.quals.index(None)
            for other in elem.quals[:idx]:
                if other.defn is defn:
                    raise ModelError(where, "qualifier %s given twice on %s" % (written,
                                                                                elem.name))
            elem.quals[idx] = q
            slots[id(elem)] = q
        for elem in self.all_elements():
            elem.finish()
        for cls in self.order:
            self.check_class(cls)
        self.check_cycles()

    def all_elements(self):
        for cls in self.order:
            yield cls
            for p in cls.props:
                yield p
            for m in cls.methods:
                yield m
                for p in m.params:
                    yield p

    def check_class(self, cls):
        if cls.super not in ROOTS and cls.super not in self.classes:
            raise ModelError(cls.where, "superclass %s of %s is not described"
                             % (cls.super, cls.name))
        seen = set()
        c = cls
        while c.super in self.classes:
            if c.name in seen:
                raise ModelError(cls.where, "class %s derives from itself" % cls.name)
            seen.add(c.name)
            c = self.classes[c.super]
        for i, p in enumerate(cls.props, 1):
            p.index = i
            inherited = self.inherited_property(cls, p.name)
            if inherited is not None and not p.override:
                raise ModelError(p.where, "property %s hides %s.%s: mark it override"
                                 % (p.name, inherited[0].name, inherited[1].name))
            if inherited is None and p.override:
                raise ModelError(p.where, "property %s is marked override, but no superclass "
                                 "of %s has it" % (p.name, cls.name))
            if inherited is not None and str(inherited[1].type) != str(p.type):
                raise ModelError(p.where, "property %s is %s here and %s in %s"
                                 % (p.name, p.type, inherited[1].type, inherited[0].name))
            if inherited is not None and inherited[1].end != p.end:
                raise ModelError(p.where, "property %s is declared again %s ref=, while %s "
                                 "declares it %s" % (p.name, "with" if p.end else "without",
                                                     inherited[0].name,
                                                     "with it" if inherited[1].end else
                                                     "without"))
            # A model path declared again keeps its text forms.
            if inherited is not None and self.is_modelpath(cls, p.name):
                p.modelpath = True
        elements = list(cls.props)
        for m in cls.methods:
            elements.append(m)
            elements.extend(m.params)
        for e in elements:
            if getattr(e, "ref", None) is not None and e.ref not in self.classes:
                raise ModelError(e.where, "referenced class %s of %s is not described"
                                 % (e.ref, e.name))
        for p in cls.props:
            if p.end and root_of(self, cls) != "Association":
                raise ModelError(p.where, "the reference end %s belongs in an association "
                                 "class" % p.name)
        if any(p.end for p in cls.props) and len(visible_ends(self, cls)) != 2:
            raise ModelError(cls.where, "the association %s needs two reference ends to be "
                             "traversed, not %d" % (cls.name, len(visible_ends(self, cls))))
        for e in [cls] + elements:
            self.check_map(cls, e)
        self.check_constants(cls)

    def is_modelpath(self, cls, name):
        c = cls
        while c is not None:
            for p in c.props:
                if p.name.lower() == name.lower() and p.modelpath:
                    return True
            c = self.classes.get(c.super)
        return False

    def inherited_property(self, cls, name):
        c = self.classes.get(cls.super)
        while c is not None:
            for p in c.props:
                if p.name.lower() == name.lower():
                    return (c, p)
            c = self.classes.get(c.super)
        return None

    def check_map(self, cls, elem):
        vm = elem.value_map()
        if vm is None:
            return
        if isinstance(elem, Cls):
            raise ModelError(vm[0].where, "a class carries no value map")
        t = elem.type.base
        if t.integer:
            elem.entries = [parse_entry(text, t, vm[0].where, elem.name) for text in vm[1]]
        elif t.name == "string":
            elem.entries = None
        else:
            raise ModelError(vm[0].where, "a value map on %s, which is of type %s"
                             % (elem.name, elem.type))

    def check_constants(self, cls):
        seen = {}
        for owner, elem, where in map_owners(cls):
            for name, _, _ in constants(owner, elem):
                if name in seen:
                    raise ModelError(where, "constant %s of %s repeats" % (name, cls.name))
                seen[name] = True

    def check_cycles(self):
        # A definition build waits for the definitions it names; a cycle
        # would wait for itself.
        state = {}

        def visit(c, path):
            if state.get(c.name) == 2:
                return
            if state.get(c.name) == 1:
                raise ModelError(c.where, "class definitions refer to each other in a cycle: %s"
                                 % " -> ".join(path + [c.name]))
            state[c.name] = 1
            for dep in class_dependencies(self, c):
                visit(self.classes[dep], path + [c.name])
            state[c.name] = 2

        for c in self.order:
            visit(c, [])


def add_member(members, member, kind, owner):
    """Appends a property, method or parameter; names differ ignoring case."""
    for other in members:
        if other.name.lower() == member.name.lower():
            raise ModelError(member.where, "duplicate %s %s in %s (first at %s:%d)"
                             % (kind, member.name, owner, other.where[0], other.where[1]))
    members.append(member)
    return member


def class_dependencies(model, cls):
    deps = []
    for p in cls.props:
        if p.ref:
            deps.append(p.ref)
    for m in cls.methods:
        for p in m.params:
            if p.ref:
                deps.append(p.ref)
    if cls.super in model.classes:
        deps.append(cls.super)
    return deps


def root_of(model, cls):
    c = cls
    while c.super in model.classes:
        c = model.classes[c.super]
    return c.super


def visible_ends(model, cls):
    """The reference ends a class has, each as its nearest declaration, in the
    order of their first declaration."""
    chain = []
    c = cls
    while c is not None:
        chain.insert(0, c)
        c = model.classes.get(c.super)
    order, nearest = [], {}
    for c in chain:
        for p in c.props:
            if p.end:
                key = p.name.lower()
                if key not in nearest:
                    order.append(key)
                nearest[key] = p
    return [nearest[k] for k in order]


def parse_entry(text, t, where, owner):
    """An integer value map entry: ('any',), ('one', n) or ('range', lo, hi)."""
    if text == "..":
        return ("any",)
    if ".." in text:
        lo_text, hi_text = text.split("..", 1)
        lo = parse_int(lo_text, where, "ValueMap of %s" % owner) if lo_text else t.lo
        hi = parse_int(hi_text, where, "ValueMap of %s" % owner) if hi_text else t.hi
        entry = ("range", lo, hi)
    else:
        n = parse_int(text, where, "ValueMap of %s" % owner)
        lo = hi = n
        entry = ("one", n)
    if not (t.lo <= lo <= hi <= t.hi):
        raise ModelError(where, "ValueMap entry %s of %s does not fit %s" % (text, owner, t.name))
    return entry


def map_owners(cls):
    """(constant owner, element, where) for each value map of the class."""
    for p in cls.props:
        if p.value_map():
            yield (p.name, p, p.value_map()[0].where)
    for m in cls.methods:
        if m.value_map():
            yield (m.name, m, m.value_map()[0].where)
        for p in m.params:
            if p.value_map():
                yield (m.name + "_" + p.name, p, p.value_map()[0].where)


def constant_name(text):
    out = []
    for ch in text:
        if ch.isascii() and (ch.isalnum() or ch == "_"):
            out.append(ch)
        elif ch in " /-":
            out.append("_")
        else:
            out.extend("x%02xx" % b for b in ch.encode("utf-8"))
    return "".join(out)


def alias_name(text):
    return "".join(ch if ch.isascii() and (ch.isalnum() or ch == "_") else "_" for ch in text)


def constants(owner, elem):
    """(name, C++ type, C++ value) of each constant of one value map."""
    _, maps, values = elem.value_map()
    names = values if values is not None else maps
    t = elem.type.base
    out = []
    prev = None
    for i, text in enumerate(names):
        if t.integer:
            e = elem.entries[i]
            if e[0] == "any":
                value = (prev + 1) if prev is not None else 0
                prev = value
            elif e[0] == "one":
                value = prev = e[1]
            else:
                value = e[1]
                prev = e[2]
            ctype, cval = t.cpp, int_literal(value)
        else:
            ctype, cval = "string", cpp_string(maps[i])
        out.append(("k%s_%s" % (owner, constant_name(text)), ctype, cval))
        if "(" in text or ")" in text:
            out.append(("k%s_%s" % (owner, alias_name(text)), ctype, cval))
    return out


def refuses(elem):
    """Whether the element's validator can refuse a value."""
    if elem.entries is None:
        return ".." not in elem.value_map()[1]
    return not any(e[0] == "any" for e in elem.entries)


def full_type(cpp):
    """An accessor type as written outside the class (return types)."""
    return cpp if cpp in ("bool", "DateTime", "char16") else "Value::" + cpp


def int_literal(value):
    if value > 2**63 - 1:
        return "%dULL" % value
    if value < -2**31:
        return "(%dLL - 1)" % (value + 1)
    if value > 2**31 - 1:
        return "%dLL" % value
    return "%d" % value


def cpp_string(text):
    out = ['"']
    for ch in text:
        if ch in '"\\':
            out.append("\\" + ch)
        elif ch == "\n":
            out.append("\\n")
        elif ord(ch) < 0x20 or ord(ch) == 0x7F:
            out.append("\\%03o" % ord(ch))
        else:
            out.append(ch)
    out.append('"')
    return "".join(out)


# ---------------------------------------------------------------- writing

HEADER_NOTE = "// Generated by generate_model.py from the model description; do not edit.\n"


def guard(name):
    return "COM_VANTOR_PELK_TIRSA_API_%s_H" % name.upper()


class Names:
    """The shared name table: names and call-marker texts."""

    def __init__(self, model, module=None):
        self.module = module
        own_names, own_markers = self.collect([c for c in model.order if not c.imported])
        # A module's table holds only what the imported table lacks.
        if module:
            old_names, old_markers = self.collect([c for c in model.order if c.imported])
            own_names -= old_names
            own_markers -= old_markers
        self.names = sorted(own_names, key=lambda s: s.encode())
        self.markers = sorted(own_markers, key=lambda s: s.encode())

    @staticmethod
    def collect(classes):
        names, markers = set(), {"classDef()", "getClass()"}
        for c in classes:
            names.add(c.name)
            for p in c.props:
                names.add(p.name)
                if p.end:
                    continue  # its getter opens no marker
                for kind in ("get", "has", "set", "remove"):
                    markers.add(kind + p.name + "()")
            for m in c.methods:
                names.add(m.name)
                for p in m.params:
                    names.add(p.name)
        return names, markers

    @property
    def table(self):
        return (self.module + "StringTable") if self.module else "ApiStringTable"

    @staticmethod
    def name(text):
        return "kStrApi_" + text

    @staticmethod
    def marker(text):
        return "kStrApi_" + text[:-2] + "_01_02"

    def header(self):
        out = [HEADER_NOTE,
               "// The names of the generated classes, their members and call markers, each\n"
               "// as constant text with static storage (call markers keep the pointer).\n",
               "#ifndef %s\n#define %s\n\nnamespace %s {\n\n" % (guard(self.table),
                                                                guard(self.table),
                                                                NAMESPACE)]
        for n in self.names:
            out.append("extern const char %s[];\n" % self.name(n))
        for m in self.markers:
            out.append("extern const char %s[];\n" % self.marker(m))
        out.append("\n}  // namespace %s\n\n#endif\n" % NAMESPACE)
        return "".join(out)

    def source(self):
        out = [HEADER_NOTE, '#include "%s/%s.h"\n\nnamespace %s {\n\n'
               % (INCLUDE_DIR, self.table, NAMESPACE)]
        for n in self.names:
            out.append("const char %s[] = %s;\n" % (self.name(n), cpp_string(n)))
        for m in self.markers:
            out.append("const char %s[] = %s;\n" % (self.marker(m), cpp_string(m)))
        out.append("\n}  // namespace %s\n" % NAMESPACE)
        return "".join(out)


def qualifier_defs(model, module=None):
    defs = sorted([d for d in model.qualdefs.values() if not d.imported],
                  key=lambda d: d.name.encode())
    table = qualifier_table(module)
    h = [HEADER_NOTE,
         "// The process-wide qualifier definitions. Each accessor builds its\n"
         "// definition on its first call (concurrent first callers wait for it) and\n"
         "// returns that one object until the process ends.\n",
         "#ifndef %s\n#define %s\n\nnamespace %s {\n\nclass QualifierDef;\n\n"
         % (guard(table), guard(table), NAMESPACE)]
    for d in defs:
        h.append("const QualifierDef& %s();\n" % d.accessor)
    h.append("\n}  // namespace %s\n\n#endif\n" % NAMESPACE)
    s = [HEADER_NOTE,
         '#include "%s/%s.h"\n\n' % (INCLUDE_DIR, table),
         '#include "%s/Value.h"\n#include "%s/meta/QualifierDef.h"\n\n' % (INCLUDE_DIR,
                                                                         INCLUDE_DIR),
         "namespace %s {\n" % NAMESPACE]
    for d in defs:
        s.append("\nconst QualifierDef& %s()\n{\n" % d.accessor)
        if d.default is not None:
            s.append("    static const Value vals[1] = {Value(%s, Type::%s)};\n"
                     % (d.default[1], d.default[0]))
            s.append('    static const meta::QualifierDef def(%s, Type::%s, 0x%X, vals, 1);\n'
                     % (cpp_string(d.name), d.type.enum, d.flags))
        else:
            s.append('    static const meta::QualifierDef def(%s, Type::%s, 0x%X, nullptr, 0);\n'
                     % (cpp_string(d.name), d.type.enum, d.flags))
        s.append("    return def;\n}\n")
    s.append("\n}  // namespace %s\n" % NAMESPACE)
    return "".join(h), "".join(s)


def comment_lines(text, width=78):
    out, line = [], "//"
    for word in text.split():
        if len(line) + 1 + len(word) > width and line != "//":
            out.append(line + "\n")
            line = "//"
        line += " " + word
    out.append(line + "\n")
    return out


def vector(t):
    return "std::vector<%s>" % t


class ClassWriter:
    def __init__(self, model, cls, module=None):
        self.model, self.cls, self.module = model, cls, module

    # Accessor and parameter types as the class declares them.
    def value_type(self, tu):
        return vector(tu.base.cpp) if tu.array else tu.base.cpp

    def param_type(self, p):
        if p.type.base.name == "reference" and p.ref:
            elem = "bexl::mem::RcoRef<%s>" % p.ref
        else:
            elem = p.type.base.cpp
        return vector(elem) if p.type.array else elem

    def ends(self):
        return visible_ends(self.model, self.cls)

    def traversed(self):
        """Whether the class declares an end: it then has its own traversals."""
        return any(p.end for p in self.cls.props)

    def end_views(self):
        out = []
        for p in self.ends():
            if p.ref not in out:
                out.append(p.ref)
        return out

    def used_types(self):
        used = set()
        if self.traversed() or any(p.modelpath for p in self.cls.props):
            used.add("string")
        for p in self.cls.props:
            used.add(p.type.base.name)
        for m in self.cls.methods:
            used.add(m.type.base.name)
            for p in m.params:
                used.add(p.type.base.name)
        return used

    def header(self):
        c = self.cls
        root = c.super in ROOTS
        incs = set()
        incs.add('"%s/%s"' % (INCLUDE_DIR, ROOTS[c.super]) if root else
                 '"%s/%s.h"' % (INCLUDE_DIR, c.super))
        incs.update(['"CI_AutoPtr_U.h"', '"com/vantor/pelk/bexl/mem/RcoRef.h"',
                     '"%s/TypedIterator.h"' % INCLUDE_DIR, '"%s/Value.h"' % INCLUDE_DIR])
        if c.methods:
            incs.add('"%s/OptionalValue.h"' % INCLUDE_DIR)
        std = ["<vector>"] if any(p.type.array for p in c.props) or any(
            p.type.array for m in c.methods for p in m.params) else []
        refs = sorted({p.ref for m in c.methods for p in m.params if p.ref})
        o = [HEADER_NOTE, "#ifndef %s\n#define %s\n\n" % (guard(c.name), guard(c.name))]
        for s in std:
            o.append("#include %s\n" % s)
        if std:
            o.append("\n")
        for i in sorted(incs):
            o.append("#include %s\n" % i)
        o.append("\nnamespace %s {\n\nclass ClassDef;\nclass PropertySet;\nclass SessionRef;\n"
                 % NAMESPACE)
        for r in sorted(set(refs) | set(self.end_views())):
            o.append("class %s;\n" % r)
        o.append("class %s;\n\n" % c.name)
        o.append("typedef CI_AutoPtr_U<TypedIterator<bexl::mem::RcoRef<%s> > > %sIteratorRef;\n\n"
                 % (c.name, c.name))
        for note in c.notes:
            o.extend(comment_lines(note))
        o.append("class %s : public virtual %s {\npublic:\n" % (c.name, c.super))
        o.append("    typedef CI_AutoPtr_U<TypedIterator<bexl::mem::RcoRef<%s> > > %sIteratorRef;\n"
                 % (c.name, c.name))
        for v in self.end_views():
            if self.traversed():
                o.append("    typedef bexl::mem::RcoRef<%s> %sRef;\n" % (v, v))
            o.append("    typedef bexl::mem::ConstRcoRef<%s> Const%sRef;\n" % (v, v))
            if self.traversed():
                o.append("    typedef CI_AutoPtr_U<TypedIterator<bexl::mem::RcoRef<%s> > > "
                         "%sIteratorRef;\n" % (v, v))
        used = self.used_types()
        typedefs = [t for t in ("String", "bool", "uint8", "sint8", "uint16", "sint16", "uint32",
                                "sint32", "uint64", "sint64", "real32", "real64", "char16",
                                "InstanceRef")]
        for t in typedefs:
            if t in ("bool",):
                continue
            if t != "char16" and any(TYPES[u].cpp == t for u in used):
                o.append("    typedef Value::%s %s;\n" % (t, t))
        o.append("\n    static const char CLASS_NAME[];  // %s\n" % cpp_string(c.name))
        consts = self.constant_decls()
        if consts:
            o.append("\n")
            o.extend(consts)
        o.append("\n    static const ClassDef& classDef();\n")
        o.append("    static %sIteratorRef getInstances(const SessionRef& session,\n"
                 "        const PropertySet& constraints);\n" % c.name)
        for owner, elem, _ in map_owners(c):
            o.append("    static void validate%s(const %s& val);\n" % (owner, elem.type.base.cpp))
        ends = self.ends()
        if self.traversed():
            o.append("\n    // From either end: the associations that refer to it, and the other\n"
                     "    // ends. A null end, or one without a session, gives an empty iterator.\n")
            for p in ends:
                o.append("    static %sIteratorRef references(const %sRef& instance,\n"
                         "        const ClassDef& remoteClass, const ClassDef& resultClass,\n"
                         "        const String& roleName, const PropertySet& constraints);\n"
                         % (c.name, p.ref))
            for p in ends:
                other = [q for q in ends if q is not p][0]
                o.append("    static %sIteratorRef associators(const %sRef& instance,\n"
                         "        const ClassDef& assocClass, const ClassDef& resultClass,\n"
                         "        const String& roleName, const String& resultRoleName,\n"
                         "        const PropertySet& constraints);\n" % (other.ref, p.ref))
        o.append("\n    %s() = default;\n\n" % c.name)
        o.append("    const ClassDef& getClass() const override;\n")
        if ends:
            o.append("\n    // Not virtual: a subclass that narrows an end hides its getter.\n")
            for p in ends:
                o.append("    Const%sRef get%s() const;\n" % (p.ref, p.name))
        for p in c.props:
            if p.end:
                continue
            t = self.value_type(p.type)
            ov = " override" if p.override else ""
            virt = "" if p.override else "virtual "
            o.append("\n    %sbool has%s() const%s;\n" % (virt, p.name, ov))
            o.append("    %svoid get%s(%s& result) const%s;\n" % (virt, p.name, t, ov))
            o.append("    %svoid remove%s()%s;\n" % (virt, p.name, ov))
            o.append("    %svoid set%s(const %s& val)%s;\n" % (virt, p.name, t, ov))
            o.append("    %s%s get%s() const%s;\n" % (virt, t, p.name, ov))
            if p.modelpath:
                o.append("    // The instance-name text of the instance referred to.\n")
                o.append("    %svoid get%s(String& result) const%s;\n" % (virt, p.name, ov))
                o.append("    // Through the session's lookup, then the reference setter.\n")
                o.append("    %svoid set%s(const String& val)%s;\n" % (virt, p.name, ov))
        for m in c.methods:
            args = []
            for p in m.params:
                opt = "OptionalValue<%s >" % self.param_type(p)
                args.append(("%s& %s" if p.output else "const %s& %s") % (opt, p.name))
            o.append("\n    virtual %s %s(%s) = 0;\n" % (m.type.base.cpp if m.type.base.name !=
                                                          "boolean" else "bool", m.name,
                                                          ", ".join(args)))
        o.append("\nprotected:\n    ~%s() override;\n};\n\n}  // namespace %s\n\n#endif\n"
                 % (c.name, NAMESPACE))
        return "".join(o)

    def constant_decls(self):
        o = []
        for owner, elem, _ in map_owners(self.cls):
            for name, ctype, cval in constants(owner, elem):
                if ctype == "string":
                    o.append("    static const char* const %s;\n" % name)
                else:
                    o.append("    static constexpr %s %s = %s;\n" % (ctype, name, cval))
        return o

    def source(self):
        c = self.cls
        n = Names
        o = [HEADER_NOTE, '#include "%s/%s.h"\n\n' % (INCLUDE_DIR, c.name)]
        std = ["<cstddef>"]
        if any(e.entries is None and refuses(e) for _, e, _ in map_owners(c)):
            std.append("<cstring>")
        for s in std:
            o.append("#include %s\n" % s)
        if std:
            o.append("\n")
        incs = {"com/vantor/pelk/bexl/sys/StackTrack.h", INCLUDE_DIR + "/ApiStringTable.h",
                INCLUDE_DIR + "/Exception.h", INCLUDE_DIR + "/NamespaceNames.h",
                INCLUDE_DIR + "/Property.h", INCLUDE_DIR + "/QualifierDefs.h",
                INCLUDE_DIR + "/Session.h", INCLUDE_DIR + "/SessionRef.h",
                INCLUDE_DIR + "/TypedIteratorImpl.h", INCLUDE_DIR + "/core/ApiClassRegistrar.h",
                INCLUDE_DIR + "/meta/ClassDef.h", INCLUDE_DIR + "/meta/PropertyDef.h",
                INCLUDE_DIR + "/meta/Qualifier.h"}
        if self.module:
            incs.update([INCLUDE_DIR + "/%sStringTable.h" % self.module,
                         INCLUDE_DIR + "/%s.h" % qualifier_table(self.module)])
        if c.methods:
            incs.update([INCLUDE_DIR + "/meta/MethodDef.h", INCLUDE_DIR + "/meta/ParameterDef.h"])
        for dep in sorted((set(class_dependencies(self.model, c)) | set(self.end_views()))
                          - {c.super}):
            incs.add("%s/%s.h" % (INCLUDE_DIR, dep))
        if any(p.modelpath for p in c.props):
            incs.update([INCLUDE_DIR + "/InstanceName.h", INCLUDE_DIR + "/PropertySet.h"])
        if self.traversed():
            incs.add(INCLUDE_DIR + "/InstanceRef.h")
        for i in sorted(incs):
            o.append('#include "%s"\n' % i)
        o.append("\nnamespace %s {\n\nnamespace {\n\n" % NAMESPACE)
        o.append(
            "// Every property of the generated classes reads statically.\n"
            "class GeneratorPropertyDef : public meta::PropertyDef {\n"
            "public:\n"
            "    GeneratorPropertyDef(bool dynamicRead, const Type::String& instName,\n"
            "                         Type::TypeE instType, const meta::Qualifier* qualifiers,\n"
            "                         const meta::PropertyDef* nextInst, const ClassDef* cd,\n"
            "                         const Value& defValue)\n"
            "        : meta::PropertyDef(instName, instType, qualifiers, nextInst, cd, defValue),\n"
            "          dynamicRead(dynamicRead)\n"
            "    {\n    }\n"
            "    ~GeneratorPropertyDef() override = default;\n"
            "    bool isDynamicRead() const override { return dynamicRead; }\n\n"
            "private:\n    const bool dynamicRead;\n};\n\n")
        builders = self.builders()
        if builders:
            o.append("template <std::size_t N>\nValue stringArray(const char* const (&texts)[N])\n"
                     "{\n    Value v(Type::TYPE_STRING_ARRAY);\n"
                     "    Value::ValueArray& a = v.getArray();\n    a.reserve(N);\n"
                     "    for (const char* t : texts)\n"
                     "        a.push_back(Value(t, Type::TYPE_STRING));\n    return v;\n}\n\n")
            o.extend(builders)
        if any(refuses(e) for _, e, _ in map_owners(c)):
            o.append("[[noreturn]] void refuse(const char* text)\n{\n"
                     "    throw Exception(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_INVALID_PARAMETER, "
                     "0, 0, text);\n}\n\n")
            if any(refuses(e) and e.entries is not None for _, e, _ in map_owners(c)):
                o.append("template <class T, std::size_t N>\n"
                         "bool inRanges(T val, const T (&ranges)[N][2])\n{\n"
                         "    for (const T* r : ranges)\n"
                         "        if (val >= r[0] && val <= r[1])\n"
                         "            return true;\n    return false;\n}\n\n")
        if self.traversed():
            o.append("template <class V>\n"
                     "CI_AutoPtr_U<TypedIterator<bexl::mem::RcoRef<V> > > typed(\n"
                     "    CI_AutoPtr_U<InstanceIterator> rep)\n{\n"
                     "    return CI_AutoPtr_U<TypedIterator<bexl::mem::RcoRef<V> > >(\n"
                     "        new TypedIteratorImpl<bexl::mem::RcoRef<V> >(rep));\n}\n\n"
                     "// The end's session; none for a null end.\n"
                     "template <class E>\n"
                     "SessionRef sessionOf(const bexl::mem::RcoRef<E>& instance)\n{\n"
                     "    return instance ? instance->getSession() : SessionRef();\n}\n\n")
        o.append("core::ApiClassRegistrar %s_CLASS_REGISTRAR(&%s::classDef);\n\n"
                 "}  // namespace\n\n" % (c.name, c.name))
        o.append("const char %s::CLASS_NAME[] = %s;\n" % (c.name, cpp_string(c.name)))
        for owner, elem, _ in map_owners(c):
            for name, ctype, cval in constants(owner, elem):
                if ctype == "string":
                    o.append("const char* const %s::%s = %s;\n" % (c.name, name, cval))
        o.append("\n%s::~%s() = default;\n" % (c.name, c.name))
        o.append(self.class_def())
        o.append("\nconst ClassDef& %s::getClass() const\n{\n%s    return classDef();\n}\n"
                 % (c.name, self.track("getClass()")))
        o.append("\n%sIteratorRef %s::getInstances(const SessionRef& session,\n"
                 "                                    const PropertySet& constraints)\n{\n"
                 "    return %sIteratorRef(new TypedIteratorImpl<bexl::mem::RcoRef<%s> >(\n"
                 "        session->getInstances(classDef(), constraints)));\n}\n"
                 % (c.name, c.name, c.name, c.name))
        for owner, elem, _ in map_owners(c):
            o.append(self.validator(owner, elem))
        o.append(self.traversals())
        for p in self.ends():
            o.append("\n%s::Const%sRef %s::get%s() const\n{\n"
                     "    Const%sRef result;\n"
                     "    result.assign(getProperty(String(%s)).getValue().getReference());\n"
                     "    return result;\n}\n"
                     % (c.name, p.ref, c.name, p.name, p.ref, Names.name(p.name)))
        for p in c.props:
            if not p.end:
                o.append(self.accessors(p))
        o.append("\n}  // namespace %s\n" % NAMESPACE)
        return "".join(o)

    def traversals(self):
        if not self.traversed():
            return ""
        c = self.cls
        ends = self.ends()
        o = []
        for p in ends:
            o.append("\n%s::%sIteratorRef %s::references(const %sRef& instance,\n"
                     "    const ClassDef& remoteClass, const ClassDef& resultClass,\n"
                     "    const String& roleName, const PropertySet& constraints)\n{\n"
                     "    const SessionRef session = sessionOf(instance);\n"
                     "    if (!session)\n"
                     "        return typed<%s>(CI_AutoPtr_U<InstanceIterator>());\n"
                     "    return typed<%s>(session->getReferences(ConstInstanceRef(instance.get()),\n"
                     "        remoteClass, resultClass, roleName, constraints));\n}\n"
                     % (c.name, c.name, c.name, p.ref, c.name, c.name))
        for p in ends:
            other = [q for q in ends if q is not p][0]
            o.append("\n%s::%sIteratorRef %s::associators(const %sRef& instance,\n"
                     "    const ClassDef& assocClass, const ClassDef& resultClass,\n"
                     "    const String& roleName, const String& resultRoleName,\n"
                     "    const PropertySet& constraints)\n{\n"
                     "    const SessionRef session = sessionOf(instance);\n"
                     "    if (!session)\n"
                     "        return typed<%s>(CI_AutoPtr_U<InstanceIterator>());\n"
                     "    return typed<%s>(session->getAssociators(ConstInstanceRef(instance.get()),\n"
                     "        assocClass, resultClass, roleName, resultRoleName, constraints));\n}\n"
                     % (c.name, other.ref, c.name, p.ref, other.ref, other.ref))
        return "".join(o)

    def track(self, marker):
        return ("    bexl::sys::StackTrack track(%s, CLASS_NAME, NAMESPACE_NAME, __LINE__);\n"
                % Names.marker(marker))

    def builder_name(self, path, m):
        return "get_%s_qual_%d_vals" % (path, m)

    def elements_with_paths(self):
        c = self.cls
        yield ("cls", c)
        for i, p in enumerate(c.props, 1):
            yield ("prop_%d" % i, p)
        for i, m in enumerate(c.methods, 1):
            yield ("meth_%d" % i, m)
            for k, p in enumerate(m.params, 1):
                yield ("meth_%d_param_%d" % (i, k), p)

    def builders(self):
        o = []
        for path, e in self.elements_with_paths():
            for m, q in enumerate(e.quals, 1):
                if q.defn.type.array:
                    o.append("Value %s()\n{\n" % self.builder_name(path, m))
                    if q.values:
                        o.append("    static const char* const texts[] = {\n")
                        for v in q.values:
                            o.append("        %s,\n" % cpp_string(v))
                        o.append("    };\n    return stringArray(texts);\n}\n\n")
                    else:
                        o.append("    Value v(Type::TYPE_STRING_ARRAY);\n    v.getArray();\n"
                                 "    return v;\n}\n\n")
        return o

    def qual_chain(self, path, e):
        o = []
        prev = "nullptr"
        for m, q in enumerate(e.quals, 1):
            name = "%s_qual_%d" % (path, m)
            o.append("    static const meta::Qualifier %s(%s(), %s, %s);\n"
                     % (name, q.defn.accessor, q.value_expr(self.builder_name(path, m)), prev))
            prev = "&" + name
        return o, prev

    def class_def(self):
        c = self.cls
        o = ["\nconst ClassDef& %s::classDef()\n{\n" % c.name, self.track("classDef()")]
        chain, cls_head = self.qual_chain("cls", c)
        o.extend(chain)
        prev = "nullptr"
        for i, p in enumerate(c.props, 1):
            chain, head = self.qual_chain("prop_%d" % i, p)
            o.extend(chain)
            ref = "&%s::classDef()" % p.ref if p.ref else "nullptr"
            o.append("    static const GeneratorPropertyDef prop_%d(false, %s, Type::%s, %s, %s,\n"
                     "                                             %s, %s);\n"
                     % (i, Names.name(p.name), p.type.enum, head, prev, ref,
                        p.default if p.default else "Value()"))
            prev = "&prop_%d" % i
        props_head = prev
        prev_m = "nullptr"
        for i, m in enumerate(c.methods, 1):
            chain, mhead = self.qual_chain("meth_%d" % i, m)
            o.extend(chain)
            prev_p = "nullptr"
            for k, p in enumerate(m.params, 1):
                path = "meth_%d_param_%d" % (i, k)
                chain, head = self.qual_chain(path, p)
                o.extend(chain)
                ref = "&%s::classDef()" % p.ref if p.ref else "nullptr"
                o.append("    static const meta::ParameterDef %s(%s, Type::%s, %s, %s, %s);\n"
                         % (path, Names.name(p.name), p.type.enum, head, prev_p, ref))
                prev_p = "&" + path
            o.append("    static const meta::MethodDef meth_%d(%s, Type::%s, %s, %s, %s);\n"
                     % (i, Names.name(m.name), m.type.enum, mhead, prev_p, prev_m))
            prev_m = "&meth_%d" % i
        sup = "&%s::classDef()" % c.super
        o.append("    static const meta::ClassDef cd(%s, %s, %s, %s, %s);\n"
                 % (sup, Names.name(c.name), cls_head, props_head, prev_m))
        o.append("    return cd;\n}\n")
        return "".join(o)

    def validator(self, owner, elem):
        c = self.cls
        t = elem.type.base
        if isinstance(elem, Param):
            method = owner[:-(len(elem.name) + 1)]
            text = ("value not permissible per map qualifier(s) for %s in method %s in class %s."
                    % (elem.name, method, c.name))
        else:
            text = "value not permissible per map qualifier(s) for %s in class %s." % (owner,
                                                                                       c.name)
        _, maps, _ = elem.value_map()
        head = "\nvoid %s::validate%s(const %s& val)\n{\n" % (c.name, owner, t.cpp)
        if elem.entries is None:
            if ".." in maps:
                return head.replace("& val)", "&)") + "}\n"
            o = [head, "    static const char* const entries[] = {\n"]
            for text_e in maps:
                o.append("        %s,\n" % cpp_string(text_e))
            o.append("    };\n    for (const char* e : entries)\n"
                     "        if (std::strcmp(val.c_str(), e) == 0)\n            return;\n")
            o.append("    refuse(%s);\n}\n" % cpp_string(text))
            return "".join(o)
        if any(e[0] == "any" for e in elem.entries):
            return head.replace("& val)", "&)") + "}\n"
        o = [head, "    static const %s ranges[][2] = {\n" % t.cpp]
        for e in elem.entries:
            lo, hi = (e[1], e[1]) if e[0] == "one" else (e[1], e[2])
            o.append("        {%s, %s},\n" % (int_literal(lo), int_literal(hi)))
        o.append("    };\n    if (!inRanges(val, ranges))\n        refuse(%s);\n}\n"
                 % cpp_string(text))
        return "".join(o)

    def accessors(self, p):
        c = self.cls
        t = self.value_type(p.type)
        name = "String(%s)" % Names.name(p.name)
        base = p.type.base
        validator = ("validate%s" % p.name) if p.value_map() else None
        o = ["\nbool %s::has%s() const\n{\n%s    return hasProperty(%s);\n}\n"
             % (c.name, p.name, self.track("has%s()" % p.name), name)]
        read = "getProperty(%s).getValue()" % name
        if p.type.array:
            # The array lives in the property as found: held while read.
            get_body = ("    result.clear();\n"
                        "    const FoundProperty found = getProperty(%s);\n"
                        "    const Value::ValueArray& a = found.getValue().getArray();\n"
                        "    result.reserve(a.size());\n"
                        "    for (const Value& e : a)\n"
                        "        result.push_back(e.%s());\n" % (name, base.getter))
        else:
            get_body = "    result = %s.%s();\n" % (read, base.getter)
        o.append("\nvoid %s::get%s(%s& result) const\n{\n%s%s}\n"
                 % (c.name, p.name, t, self.track("get%s()" % p.name), get_body))
        o.append("\nvoid %s::remove%s()\n{\n%s    removeProperty(%s);\n}\n"
                 % (c.name, p.name, self.track("remove%s()" % p.name), name))
        if p.type.array:
            check = ("        %s(e);\n" % validator) if validator else ""
            set_body = ("    Value v(Type::%s);\n"
                        "    Value::ValueArray& a = v.getArray();\n"
                        "    a.reserve(val.size());\n"
                        "    for (const %s& e : val) {\n%s"
                        "        a.push_back(Value(e, Type::%s));\n    }\n"
                        "    setProperty(%s, v);\n" % (p.type.enum, base.cpp, check, base.enum,
                                                       name))
        else:
            check = ("    %s(val);\n" % validator) if validator else ""
            set_body = "%s    setProperty(%s, Value(val, Type::%s));\n" % (check, name, base.enum)
        o.append("\nvoid %s::set%s(const %s& val)\n{\n%s%s}\n"
                 % (c.name, p.name, t, self.track("set%s()" % p.name), set_body))
        if p.type.array:
            ret_body = ("    %s result;\n"
                        "    const FoundProperty found = getProperty(%s);\n"
                        "    const Value::ValueArray& a = found.getValue().getArray();\n"
                        "    result.reserve(a.size());\n"
                        "    for (const Value& e : a)\n"
                        "        result.push_back(e.%s());\n    return result;\n"
                        % (t, name, base.getter))
        else:
            ret_body = "    return %s.%s();\n" % (read, base.getter)
        rt = (vector(full_type(base.cpp)) if p.type.array else full_type(base.cpp))
        o.append("\n%s %s::get%s() const\n{\n%s%s}\n"
                 % (rt, c.name, p.name, self.track("get%s()" % p.name), ret_body))
        if p.modelpath:
            o.append("\nvoid %s::get%s(String& result) const\n{\n%s"
                     "    result = InstanceName::encode(%s.getReference());\n}\n"
                     % (c.name, p.name, self.track("get%s()" % p.name), read))
            o.append("\nvoid %s::set%s(const String& val)\n{\n%s"
                     "    set%s(getSession()->getInstance(val, PropertySet::EMPTY));\n}\n"
                     % (c.name, p.name, self.track("set%s()" % p.name), p.name))
        return "".join(o)


def qualifier_table(module):
    return (module + "QualifierDefs") if module else "QualifierDefs"


def shared_files(module):
    table = (module + "StringTable") if module else "ApiStringTable"
    quals = qualifier_table(module)
    return ["%s.h" % quals, "src/%s.cpp" % quals, "%s.h" % table, "src/%s.cpp" % table]


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except OSError:
        pass
    os.makedirs(os.path.dirname(path), exist_ok=True)
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(tmp, path)


def load(paths, imports=()):
    model = Model()
    for p in imports:
        model.read(p, imported=True)
    for p in paths:
        model.read(p)
    model.resolve()
    return model


def options(argv):
    """(imports, module, the other arguments)."""
    imports, module, rest = [], None, []
    i = 0
    while i < len(argv):
        if argv[i] in ("--import", "--module") and i + 1 < len(argv):
            if argv[i] == "--import":
                imports.append(argv[i + 1])
            else:
                module = argv[i + 1]
            i += 2
        else:
            rest.append(argv[i])
            i += 1
    return imports, module, rest


def list_classes(paths):
    """The class names alone, so that configuring needs no valid model."""
    names = []
    for p in paths:
        with open(p, encoding="utf-8") as f:
            for text in f:
                words = text.split()
                if len(words) >= 2 and words[0] == "class":
                    names.append(words[1])
    return names


def main(argv):
    listing = len(argv) >= 1 and argv[0] == "--list"
    imports, module, argv = options(argv[1:] if listing else argv)
    if imports and not module:
        sys.stderr.write("--import needs --module: the imported classes' shared files are "
                         "not written again\n")
        return 2
    if module is not None and not (module.isidentifier() and module.isascii()):
        sys.stderr.write("--module %s is not a name\n" % module)
        return 2
    if listing:
        files = shared_files(module)
        for name in list_classes(argv):
            files += ["%s.h" % name, "src/%s.cpp" % name]
        sys.stdout.write("".join(f + "\n" for f in files))
        return 0
    if len(argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    out_dir, paths = argv[0], argv[1:]
    try:
        model = load(paths, imports)
    except ModelError as e:
        sys.stderr.write("%s\n" % e)
        return 1
    names = Names(model, module)
    qh, qs = qualifier_defs(model, module)
    qfile, qsrc, nfile, nsrc = shared_files(module)
    texts = {qfile: qh, qsrc: qs, nfile: names.header(), nsrc: names.source()}
    for c in model.order:
        if c.imported:
            continue
        w = ClassWriter(model, c, module)
        texts["%s.h" % c.name] = w.header()
        texts["src/%s.cpp" % c.name] = w.source()
    for rel, text in texts.items():
        write_if_changed(os.path.join(out_dir, rel), text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

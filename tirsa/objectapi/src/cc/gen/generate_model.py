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
        qual <Qualifier> [<value> ...]
        property <Name> <type> [default=<value>] [ref=<Class>] [override]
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
  Properties and methods keep the order of their lines, and each element's
  qualifiers keep the order of theirs: nothing is sorted.

  <type>: boolean uint8 sint8 uint16 sint16 uint32 sint32 uint64 sint64
  real32 real64 char16 string datetime reference, each with "[]" for an array.
  A reference names the class it refers to with ref=; a reference without
  ref= (an embedded instance) refers to Instance.

  A qualifier is named as the schema writes it (ValueMap, MaxLen); it must
  have a definition, whose stored name it matches without regard to case.
  Its values follow its name and take the definition's type:
    - boolean: true or false; a bare boolean qualifier is true;
    - numbers: decimal, or hexadecimal after 0x;
    - texts: quoted; an array qualifier takes several texts, and a line
      "+ <text> ..." appends more to the qualifier above it;
    - a bare Description holds "[See documentation for description.]".
  "map" lines list a value map row by row as the schema's tables do: the
  first text goes to the element's ValueMap qualifier, the second to its
  Values qualifier. Both qualifiers are declared with qual lines, which fix
  their place in the chain; the two lists must end up equally long.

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

    generate_model.py --list MODEL_FILE...          (the files it would write)
    generate_model.py OUTPUT_DIR MODEL_FILE...
"""

import sys


def main(argv):
    raise SystemExit("generate_model.py: not written yet")


if __name__ == "__main__":
    main(sys.argv[1:])

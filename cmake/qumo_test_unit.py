#!/usr/bin/env python3
"""Writes one compile unit made of several test files.

Usage: qumo_test_unit.py <output.cpp> <test.cpp>...

Compiling a folder's test files as one unit parses and generates the code
of the templates they share once instead of once per file. Each file's
code after its includes is put in a namespace of its own, so that its
file-local helpers, using-directives and anonymous namespaces stay its own
as when it was a unit by itself, and a global environment it registers is
set up only when its own tests run (test/QumoFileEnvironment.h). #line
directives keep every diagnostic, __FILE__ and sanitizer report on the
original file and line.
"""
import os
import re
import sys

INCLUDE = re.compile(r'\s*#\s*include\b')
# Directives that close or continue the include block's conditionals.
CONDITIONAL_TAIL = re.compile(r'\s*#\s*(endif|else|elif)\b')
OPENS = re.compile(r'\s*#\s*if(n?def)?\b')
CLOSES = re.compile(r'\s*#\s*endif\b')
ENVIRONMENT = re.compile(r'(?<![\w:])(::)?testing::AddGlobalTestEnvironment\(')
ENVIRONMENT_HEADER = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'test',
                                  'QumoFileEnvironment.h')


def namespace_for(path):
    stem = os.path.splitext(os.path.basename(path))[0]
    return 'qumo_unit_' + re.sub(r'\W', '_', stem)


def quoted(path):
    return '"' + path.replace('\\', '\\\\').replace('"', '\\"') + '"'


def unit_part(path):
    with open(path, encoding='utf-8') as f:
        text = f.read()
    lines = text.split('\n')
    if text.endswith('\n'):
        lines.pop()
    head_end = 0
    for i, line in enumerate(lines):
        if INCLUDE.match(line):
            head_end = i + 1
    while head_end < len(lines) and (lines[head_end].strip() == ''
                                     or CONDITIONAL_TAIL.match(lines[head_end])):
        head_end += 1
    out = ['#line 1 ' + quoted(path)]
    # A file whose includes sit in a conditional that encloses its code
    # (#if __has_include(...)) has its namespace closed inside it too.
    depth = 0
    for line in lines[:head_end]:
        if OPENS.match(line):
            depth += 1
        elif CLOSES.match(line):
            depth -= 1
    body_end = len(lines)
    level = depth
    for i in range(head_end, len(lines)):
        if OPENS.match(lines[i]):
            level += 1
        elif CLOSES.match(lines[i]):
            level -= 1
            if level < depth:
                body_end = i
                break
    ns = namespace_for(path)
    out.extend(lines[:head_end])
    out.append('namespace %s {' % ns)
    out.append('#line %d %s' % (head_end + 1, quoted(path)))
    out.extend(ENVIRONMENT.sub('::qumo_test::AddFileEnvironment(__FILE__, ', line)
               for line in lines[head_end:body_end])
    out.append('}  // namespace %s' % ns)
    if body_end < len(lines):
        out.append('#line %d %s' % (body_end + 1, quoted(path)))
        out.extend(lines[body_end:])
    return out


def main(argv):
    if len(argv) < 3:
        sys.stderr.write(__doc__)
        return 2
    output, sources = argv[1], argv[2:]
    parts = ['// Generated from: ' + ' '.join(os.path.basename(s) for s in sources),
             '#include ' + quoted(ENVIRONMENT_HEADER)]
    for source in sources:
        parts.extend(unit_part(source))
    text = '\n'.join(parts) + '\n'
    # Left alone when unchanged, so that its unit is not compiled again.
    try:
        with open(output, encoding='utf-8') as f:
            if f.read() == text:
                return 0
    except OSError:
        pass
    tmp = output + '.tmp'
    with open(tmp, 'w', encoding='utf-8') as f:
        f.write(text)
    os.replace(tmp, output)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))

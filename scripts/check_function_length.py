#!/usr/bin/env python3
"""Fails when a function in the product's sources is longer than the limit.

Long routines are split into steps named for what they do; this keeps them
that way. Lines are counted from the line that opens the body to the line
that closes it. Usage: check_function_length.py [--limit N] ROOT...
"""
import argparse
import os
import re
import sys

CONTROL = re.compile(r'\b(if|for|while|switch|catch)\s*\((?:[^()]|\([^()]*\))*\)\s*$', re.S)
# A body opens after a parameter list, perhaps with qualifiers, a trailing
# return type or a constructor's initialiser list.
BODY = re.compile(r'\)\s*(const\s*)?(noexcept\s*)?(override\s*)?(final\s*)?(->\s*[\w:<>*& ]+)?(:[^;{}]*)?$', re.S)
NAME = re.compile(r'([~\w:]+)\s*\((?:[^()]|\([^()]*\))*\)[^()]*$', re.S)


def strip(source):
    source = re.sub(r'//[^\n]*', '', source)
    source = re.sub(r'/\*.*?\*/', lambda m: '\n' * m.group(0).count('\n'), source, flags=re.S)
    source = re.sub(r'R"(\w*)\((.*?)\)\1"', lambda m: '""' + '\n' * m.group(0).count('\n'), source, flags=re.S)
    source = re.sub(r'"(\\.|[^"\\\n])*"', '""', source)
    return re.sub(r"'(\\.|[^'\\\n])*'", "''", source)


def functions(path):
    with open(path, encoding='utf-8', errors='replace') as f:
        text = strip(f.read())
    stack = []
    line = 1
    for i, ch in enumerate(text):
        if ch == '\n':
            line += 1
        elif ch == '{':
            before = text[max(0, i - 2000):i]
            is_function = bool(BODY.search(before)) and not CONTROL.search(before)
            name = '?'
            if is_function:
                m = NAME.search(before)
                name = m.group(1) if m else '?'
                if name in ('if', 'for', 'while', 'switch', 'catch', 'return'):
                    is_function = False
            stack.append((is_function, line, name))
        elif ch == '}' and stack:
            is_function, first, name = stack.pop()
            if is_function and not any(s[0] for s in stack):
                yield name, first, line - first + 1


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--limit', type=int, default=120)
    parser.add_argument('roots', nargs='+')
    args = parser.parse_args()
    failures = []
    for root in args.roots:
        for folder, _, files in os.walk(root):
            for name in sorted(files):
                if name.endswith(('.cpp', '.h', '.inc')):
                    path = os.path.join(folder, name)
                    for function, first, length in functions(path):
                        if length > args.limit:
                            failures.append(f'{path}:{first}: {function} is {length} lines long '
                                            f'(at most {args.limit}); split it into named steps')
    for failure in failures:
        print(failure)
    if failures:
        return 1
    print(f'no function over {args.limit} lines')
    return 0


if __name__ == '__main__':
    sys.exit(main())

"""C++ string literals of a source file with the calls they stand in.

Enough of C++ for our sources: comments, character literals, escapes, raw strings, prefixes
(u8, u, U, L) and the call or brace each literal stands in.
"""

import re

IDENT = re.compile(r"[A-Za-z_][A-Za-z0-9_:]*$")


class Literal:
    def __init__(self, text, line, calls):
        self.text = text
        self.line = line
        self.calls = calls  # names of the enclosing calls, innermost last ("" for a brace)


def literals(source):
    found = []
    stack = []  # one name per open ( or {
    i, n, line = 0, len(source), 1
    while i < n:
        c = source[i]
        if c == "\n":
            line += 1
            i += 1
        elif source.startswith("//", i):
            end = source.find("\n", i)
            i = n if end < 0 else end
        elif source.startswith("/*", i):
            end = source.find("*/", i + 2)
            end = n if end < 0 else end + 2
            line += source.count("\n", i, end)
            i = end
        elif c == "#" and (i == 0 or source[i - 1] == "\n"):
            # a preprocessor line (#include "..."), with its continuations
            end = i
            while True:
                end = source.find("\n", end)
                if end < 0 or source[end - 1] != "\\":
                    break
                end += 1
            end = n if end < 0 else end
            line += source.count("\n", i, end)
            i = end
        elif c == "'":
            j = i + 1
            while j < n and source[j] != "'":
                j += 2 if source[j] == "\\" else 1
            i = j + 1
        elif c == 'R' and source.startswith('R"', i) and not source[i - 1].isalnum():
            open_end = source.find("(", i + 2)
            delimiter = ")" + source[i + 2:open_end] + '"'
            end = source.find(delimiter, open_end)
            text = source[open_end + 1:end]
            found.append(Literal(text, line, [s for s in stack]))
            line += text.count("\n")
            i = end + len(delimiter)
        elif c == '"':
            j = i + 1
            chars = []
            while j < n and source[j] != '"':
                if source[j] == "\\":
                    chars.append(source[j:j + 2])
                    j += 2
                else:
                    chars.append(source[j])
                    j += 1
            found.append(Literal("".join(chars), line, [s for s in stack]))
            i = j + 1
        elif c in "({":
            before = source[:i].rstrip()
            m = IDENT.search(before[-80:]) if c == "(" else None
            stack.append(m.group(0).split("::")[-1] if m else "")
            i += 1
        elif c in ")}":
            if stack:
                stack.pop()
            i += 1
        else:
            i += 1
    return found

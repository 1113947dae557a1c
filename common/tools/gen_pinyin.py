#!/usr/bin/env python3
"""Writes the table of pinyin initials of the CJK ideographs, from the most
common Mandarin reading (kMandarin) of the Unihan database.

    gen_pinyin.py Unihan_Readings.txt.bz2 out.cpp
"""
import bz2
import sys
import unicodedata

source, target = sys.argv[1], sys.argv[2]
initials = {}
with bz2.open(source, "rt", encoding="utf-8") as f:
    for line in f:
        if not line.startswith("U+"):
            continue
        code, field, value = line.rstrip("\n").split("\t", 2)
        if field != "kMandarin":
            continue
        reading = unicodedata.normalize("NFD", value.split()[0])
        letter = next((c for c in reading if c.isascii() and c.isalpha()), "")
        if letter:
            initials[int(code[2:], 16)] = letter.upper()

# One letter per code point of each block, "_" where there is no reading.
blocks = [(0x3400, 0x4DBF), (0x4E00, 0x9FFF), (0xF900, 0xFAFF), (0x20000, 0x2A6DF)]
with open(target, "w", encoding="utf-8") as out:
    out.write("// Generated from the Unihan readings; do not edit.\n")
    out.write("#include \"common/pinyin.h\"\n\nnamespace sylvar::pinyin_table {\n\n")
    out.write("struct Block { char32_t first; char32_t last; const char* letters; };\n\n")
    for i, (first, last) in enumerate(blocks):
        letters = "".join(initials.get(c, "_") for c in range(first, last + 1))
        out.write(f"static const char kBlock{i}[] =\n")
        for k in range(0, len(letters), 100):
            out.write(f'    "{letters[k:k + 100]}"\n')
        out.write(";\n\n")
    out.write("const Block kBlocks[] = {\n")
    for i, (first, last) in enumerate(blocks):
        out.write(f"    {{0x{first:X}, 0x{last:X}, kBlock{i}}},\n")
    out.write("};\n\n")
    out.write("char initialOf(char32_t c) {\n")
    out.write("    for (const Block& b : kBlocks) {\n")
    out.write("        if (c >= b.first && c <= b.last) {\n")
    out.write("            const char letter = b.letters[c - b.first];\n")
    out.write("            return letter == '_' ? 0 : letter;\n")
    out.write("        }\n    }\n    return 0;\n}\n\n} // namespace sylvar::pinyin_table\n")

#!/usr/bin/env python3
"""Writes source/quorm/base.util.persongenerator.names.cpp: the name lists of the eleven
country name providers.

The names come from the person data that three of Debian's fake-data packages ship (php-faker,
python3-fake-factory, ruby-faker); Chinese readings come from the Unihan database of the
unicode-data package. Only names (and readings) are taken. The packages are fetched with
`apt-get download` and unpacked into a temporary folder; nothing is installed. Run once:

    tools/make-persongenerator-names.py > source/quorm/base.util.persongenerator.names.cpp

or, with the packages already unpacked (dpkg-deb -x) into one folder:

    tools/make-persongenerator-names.py --root DIR > ...

Every list must meet a fixed size, number of repeated entries, entry shapes, longest entry and
character range; the script checks each one and stops when a list does not fit. See
tools/persongenerator-names.LICENSE.md for where the data comes from.
"""
import ast
import bz2
import re
import subprocess
import sys
import tempfile
import unicodedata
from pathlib import Path

PACKAGES = ["php-faker", "python3-fake-factory", "ruby-faker", "unicode-data"]
PHP = "usr/share/php/Faker/Provider"
PY = "usr/lib/python3/dist-packages/faker/providers/person"
RB = "usr/share/rubygems-integration/all/gems/faker-2.21.0/lib/locales"
UNIHAN = "usr/share/unicode/Unihan_Readings.txt.bz2"


# --- reading the sources ---------------------------------------------------------------------


def php_lists(root, locale):
    src = (root / PHP / locale / "Person.php").read_text(encoding="utf-8")
    out = {}
    for m in re.finditer(r"protected static \$(\w+)\s*=\s*\[(.*?)\];", src, re.S):
        items = re.findall(r"'((?:[^'\\]|\\.)*)'", m.group(2))
        out[m.group(1)] = [i.replace("\\'", "'") for i in items]
    return out


def py_lists(root, locale):
    tree = ast.parse((root / PY / locale / "__init__.py").read_text(encoding="utf-8"))
    out = {}
    for node in ast.walk(tree):
        if not (isinstance(node, ast.Assign) and len(node.targets) == 1
                and isinstance(node.targets[0], ast.Name)):
            continue
        value = node.value
        if isinstance(value, ast.Call) and value.args:  # OrderedDict((name, weight), ...)
            value = value.args[0]
        if not isinstance(value, (ast.Tuple, ast.List)):
            continue
        items = []
        for e in value.elts:
            if isinstance(e, ast.Tuple) and e.elts:
                e = e.elts[0]
            if isinstance(e, ast.Constant) and isinstance(e.value, str):
                items.append(e.value)
        if items:
            out[node.targets[0].id] = items
    return out


def rb_lists(root, locale):
    import yaml

    data = yaml.safe_load((root / RB / f"{locale}.yml").read_text(encoding="utf-8"))
    names = list(data.values())[0]["faker"].get("name", {})
    return {k: v for k, v in names.items() if isinstance(v, list)}


def unihan_mandarin(root):
    readings = {}
    with bz2.open(root / UNIHAN, "rt", encoding="utf-8") as f:
        for line in f:
            parts = line.rstrip("\n").split("\t")
            if len(parts) == 3 and parts[1] == "kMandarin":
                readings[chr(int(parts[0][2:], 16))] = parts[2].split()[0]
    return readings


# --- transliteration -------------------------------------------------------------------------


# Characters that read differently as family names than in their commonest use.
SURNAME_READINGS = {"曾": "zeng", "单": "shan", "仇": "qiu", "解": "xie", "朴": "piao", "区": "ou",
                    "查": "zha", "乐": "yue", "覃": "qin", "召": "shao", "缪": "miao", "尉": "yu"}


def pinyin(text, readings, overrides=None):
    """Toneless lower-case pinyin syllables, one per character."""
    syllables = []
    for ch in text:
        r = unicodedata.normalize("NFD", (overrides or {}).get(ch) or readings[ch])
        r = "".join(c for c in r if not unicodedata.combining(c))
        syllables.append(r.replace("ü", "u").lower())
    return syllables


RU = {
    "а": "a", "б": "b", "в": "v", "г": "g", "д": "d", "е": "e", "ё": "yo", "ж": "zh", "з": "z",
    "и": "i", "й": "y", "к": "k", "л": "l", "м": "m", "н": "n", "о": "o", "п": "p", "р": "r",
    "с": "s", "т": "t", "у": "u", "ф": "f", "х": "kh", "ц": "ts", "ч": "ch", "ш": "sh",
    "щ": "shch", "ъ": "", "ы": "y", "ь": "", "э": "e", "ю": "yu", "я": "ya",
    "і": "i", "ї": "yi", "є": "ye", "ґ": "g",
}
RU_VOWELS = "аеёиоуыэюя"


def russian(text):
    """Plain ASCII in the popular English style: "e" is "ye" at the start of a word and after a
    vowel or a soft or hard sign, a soft sign before "i" is "y", one before "ya" or "yu" an
    apostrophe (Il'ya), any other soft sign is dropped (Igor, Vasilyev)."""
    out = []
    low = text.lower()
    for i, ch in enumerate(low):
        prev = low[i - 1] if i else ""
        nxt = low[i + 1] if i + 1 < len(low) else ""
        if ch in "еє" and (not prev or prev in RU_VOWELS + "ьъ"):
            t = "ye"
        elif ch == "ь" and nxt == "и":
            t = "y"
        elif ch == "ь" and nxt in ("я", "ю"):
            t = "'"
        else:
            t = RU[ch]
        if text[i].isupper():
            t = t[:1].upper() + t[1:]
        out.append(t)
    return "".join(out)


GR_PAIRS = {
    "αυ": "av", "αύ": "áv", "ευ": "ev", "εύ": "év", "ου": "ou", "ού": "oú",
    "γγ": "ng", "γκ": "gk", "γξ": "nx", "γχ": "nch",
}
GR = {
    "α": "a", "β": "v", "γ": "g", "δ": "d", "ε": "e", "ζ": "z", "η": "i", "θ": "th", "ι": "i",
    "κ": "k", "λ": "l", "μ": "m", "ν": "n", "ξ": "x", "ο": "o", "π": "p", "ρ": "r", "σ": "s",
    "ς": "s", "τ": "t", "υ": "i", "φ": "f", "χ": "ch", "ψ": "ps", "ω": "o",
    "ά": "á", "έ": "é", "ή": "í", "ί": "í", "ό": "ó", "ύ": "í", "ώ": "ó", "ϊ": "ï", "ΐ": "í",
    "ϋ": "ï",
}


def greek(text):
    """Phonetic Latin in which the stressed vowel keeps its acute (one per name)."""
    low = text.lower()
    out = []
    i = 0
    while i < len(low):
        pair = low[i:i + 2]
        if pair in GR_PAIRS:
            out.append(GR_PAIRS[pair])
            i += 2
        else:
            out.append(GR[low[i]])
            i += 1
    s = "".join(out)
    return s[:1].upper() + s[1:]


# --- fitting a list to its required form -----------------------------------------------------

ASCII = set(chr(c) for c in range(32, 127))


def plain(name, letters):
    """One word of letters from the allowed range."""
    return bool(name) and all(c.isalpha() for c in name) and set(name) <= ASCII | letters


def fold(name):
    """Compare key that treats "José" and "Jose" as one name."""
    name = unicodedata.normalize("NFD", name.lower())
    return "".join(c for c in name if not unicodedata.combining(c))


def fit(primary, pools, size, repeats, longest, ok):
    """The primary entries that pass `ok` and fit `longest`, with at most `repeats` repeats,
    filled from the pools with new single-word entries (and, where the sources hold too few
    repeats, repeats of the earliest entries); cut to size. When no entry has exactly `longest`
    characters, the last unrepeated one-word entry makes room for one that has."""
    out, seen, rep = [], set(), 0
    for name in primary:
        if not ok(name) or len(name) > longest:
            continue
        if name in seen:
            if rep == repeats:
                continue
            rep += 1
        seen.add(name)
        out.append(name)
    fill, keys = [], {fold(n) for n in out}
    for pool in pools:
        for name in pool:
            if (fold(name) not in keys and ok(name) and len(name) <= longest
                    and plain(name, LETTERS_ALL)):
                fill.append(name)
                keys.add(fold(name))
    while len(out) < size - (repeats - rep):
        out.append(fill.pop(0))
        seen.add(out[-1])
    i = 0
    while rep < repeats:
        if not any(n == out[i] for n in out[i + 1:]):
            out.append(out[i])
            rep += 1
        i += 1
    if len(out) > size:
        keep_shaped = [n for n in out[size:] if not plain(n, LETTERS_ALL)]
        assert not keep_shaped, keep_shaped
        out = out[:size]
    if not any(len(n) == longest for n in out):
        exact = [n for n in primary + [n for pool in pools for n in pool]
                 if ok(n) and len(n) == longest and n not in out]
        victims = [i for i in range(len(out) - 1, -1, -1)
                   if plain(out[i], LETTERS_ALL) and out.count(out[i]) == 1]
        out[victims[0]] = exact[0]
    return out


LETTERS_ALL = set(chr(c) for c in range(0xC0, 0x160))


# --- the eleven countries --------------------------------------------------------------------

GERMAN = set("äöüßÄé")
DANISH = set("åÅæøØéü")
GREEK = set("áéíóúïÁÉÍÓ")
SPANISH = set("áéíóúñÁ")
TURKISH = set("çÇöÖüÜğİıŞş")

# (class suffix, code, male, female, last) with (size, repeats, longest) each, the letters
# beyond ASCII and the shapes: per list, character -> number of entries that hold it.
TABLE = [
    ("Austria", "aut", (1189, 0, 11), (1197, 2, 11), (406, 2, 15), GERMAN),
    ("Germany", "de", (1000, 1, 17), (1003, 0, 14), (406, 2, 15), GERMAN),
    ("UK", "uk", (141, 0, 11), (156, 0, 9), (99, 0, 10), set()),
    ("China", "cn", (37, 1, 9), (59, 1, 9), (112, 11, 6), set()),
    ("Russia", "ru", (130, 1, 12), (90, 0, 10), (250, 0, 14), set()),
    ("Turkey", "tr", (51, 1, 7), (11, 0, 6), (197, 0, 13), TURKISH),
    ("USA", "us", (1568, 0, 11), (1439, 0, 11), (473, 0, 13), set()),
    ("Denmark", "dk", (274, 0, 11), (332, 0, 10), (421, 0, 14), DANISH),
    ("Greek", "gr", (327, 0, 15), (372, 1, 13), (699, 1, 15), GREEK),
    ("Uganda", "ug", (257, 0, 11), (322, 0, 10), (123, 0, 12), set()),
    ("Spain", "es", (96, 0, 16), (104, 0, 9), (766, 0, 12), SPANISH),
]
SHAPES = {
    ("de", 0): {"-": 117, " ": 13, ".": 5},
    ("de", 1): {"-": 22},
    ("de", 2): {" ": 6},
    ("aut", 2): {" ": 6},
    ("dk", 1): {"-": 5},
    ("cn", 0): {" ": 3, "-": 1},
    ("cn", 1): {" ": 2, ",": 1},
    ("es", 0): {" ": 5},
    ("es", 2): {" ": 6},
    ("ru", 0): {"'": 2},
    ("us", 0): {"'": 1},
    ("us", 2): {"'": 7},
}
# Spanish family names whose particle is written in lower case.
SPANISH_LOWER_PARTICLE = {"De la Cruz": "de la Cruz", "Del Río": "del Río"}


def build(root):
    readings = unihan_mandarin(root)
    lists = {}

    def ok_with(letters, shaped=""):
        return lambda n: bool(n) and all(c.isalpha() or c in shaped for c in n) \
            and set(n) <= ASCII | letters

    # Germany: the large German lists; two more family names from the other German list.
    de_py, de_php = py_lists(root, "de_DE"), php_lists(root, "de_DE")
    ok_de = ok_with(GERMAN, "- .")
    lists["de"] = (
        fit(de_py["first_names_male"], [], 1000, 1, 17, ok_de),
        fit(de_py["first_names_female"], [], 1003, 0, 14, ok_de),
        fit(de_py["last_names"], [de_php["lastName"]], 406, 2, 15, ok_de),
    )

    # Austria: Austrian first names, filled with German and Swiss ones of one word; the German family names.
    at_php, de_rb = php_lists(root, "de_AT"), rb_lists(root, "de")
    ch_php, ch_py = php_lists(root, "de_CH"), py_lists(root, "de_CH")
    ok_at = ok_with(GERMAN)
    lists["aut"] = (
        fit(at_php["firstNameMale"], [de_rb["male_first_name"], de_py["first_names_male"],
                                      de_php["firstNameMale"], ch_php["firstNameMale"],
                                      ch_py["first_names_male"]], 1189, 0, 11, ok_at),
        fit(at_php["firstNameFemale"], [de_rb["female_first_name"], de_py["first_names_female"],
                                        de_php["firstNameFemale"], ch_php["firstNameFemale"],
                                        ch_py["first_names_female"]], 1197, 2, 11, ok_at),
        list(lists["de"][2]),
    )

    # Lists that the PHP data already holds in the required form.
    for code, locale, letters, shaped in [("uk", "en_GB", set(), ""), ("tr", "tr_TR", TURKISH, ""),
                                          ("us", "en_US", set(), "'"), ("dk", "da_DK", DANISH, "-"),
                                          ("ug", "en_UG", set(), "")]:
        src = php_lists(root, locale)
        spec = next(t for t in TABLE if t[1] == code)
        ok = ok_with(letters, shaped)
        lists[code] = tuple(fit(src[key], [], *spec[2 + i], ok) for i, key in
                            enumerate(["firstNameMale", "firstNameFemale", "lastName"]))

    # China: pinyin of the Chinese lists; a few given names written with their syllables apart.
    cn_php = php_lists(root, "zh_CN")
    ok_cn = ok_with(set(), " -,")

    syllables = {}

    def given(names, joins, size, repeats):
        words = []
        for n in names:
            syl = pinyin(n, readings)
            words.append("".join(syl).capitalize())
            syllables.setdefault(words[-1], syl)
        # Where no name has nine letters, a joined name of eight letters is the longest entry.
        top = 9 if any(len(w) == 9 for w in words) else 8
        out = fit(words, [words], size, repeats, top, ok_cn)
        # Unrepeated names short enough for the extra character take the joiners, the longest
        # first.
        slots = [i for i, n in enumerate(out)
                 if len(n) < 9 and out.count(n) == 1 and len(syllables[n]) > 1]
        # Too few two-syllable names among them: later one-syllable names make room for more.
        extra = [w for w in dict.fromkeys(words)
                 if w not in out and len(syllables[w]) > 1 and len(w) < 9]
        singles = [i for i, n in enumerate(out) if len(syllables[n]) == 1 and out.count(n) == 1]
        while len(slots) < len(joins):
            i = singles.pop()
            out[i] = extra.pop(0)
            slots.append(i)
        slots.sort()
        if top == 8:
            slots.sort(key=lambda i: len(out[i]) != 8)
        for slot, joiner in zip(slots, joins):
            syl = syllables[out[slot]]
            out[slot] = syl[0].capitalize() + joiner + "".join(syl[1:]).capitalize()
        return out

    surnames = list(dict.fromkeys(cn_php["lastName"]))
    lists["cn"] = (
        given(cn_php["firstNameMale"], [" ", " ", " ", "-"], 37, 1),
        given(cn_php["firstNameFemale"], [" ", " ", ","], 59, 1),
        fit(["".join(pinyin(n, readings, SURNAME_READINGS)).capitalize() for n in surnames], [], 112, 11, 6, ok_cn),
    )

    # Russia: the Russian lists in plain ASCII, filled from the other Russian lists; the longest
    # family name is an East Slavic one from the Ukrainian list.
    ru_php, ru_py, ru_rb = php_lists(root, "ru_RU"), py_lists(root, "ru_RU"), rb_lists(root, "ru")
    ua_php = php_lists(root, "uk_UA")
    ok_ru = ok_with(set(), "'")
    ok_ru_plain = ok_with(set())
    tr_ru = lambda names: [russian(n) for n in names]  # noqa: E731
    lists["ru"] = (
        fit(tr_ru(ru_php["firstNameMale"]), [tr_ru(ru_py["first_names_male"])], 130, 1, 12, ok_ru),
        fit(tr_ru(ru_php["firstNameFemale"]),
            [tr_ru(ru_py["first_names_female"]), tr_ru(ru_rb["female_first_name"])], 90, 0, 10,
            ok_ru_plain),
        fit(tr_ru(ru_php["lastName"]),
            [tr_ru(ru_py["last_names_male"]), tr_ru(ru_rb["male_last_name"]),
             tr_ru(ua_php["lastName"])], 250, 0, 14, ok_ru_plain),
    )

    # Greece: Latin transliteration; family names from both genders' lists.
    gr_php, gr_py = php_lists(root, "el_GR"), py_lists(root, "el_GR")
    tr_gr = lambda names: [greek(n) for n in names]  # noqa: E731
    ok_gr = lambda n: ok_with(GREEK)(n) and sum(c in "áéíóúÁÉÍÓ" for c in n) == 1  # noqa: E731
    lists["gr"] = (
        fit(tr_gr(gr_php["firstNameMale"]), [tr_gr(gr_py["first_names_male"])], 327, 0, 15, ok_gr),
        fit(tr_gr(gr_php["firstNameFemale"]), [tr_gr(gr_py["first_names_female"])], 372, 1, 13,
            ok_gr),
        fit(tr_gr(gr_php["lastNameMale"] + gr_php["lastNameFemale"]),
            [tr_gr(gr_py["last_names_male"]), tr_gr(gr_py["last_names_female"])], 699, 1, 15, ok_gr),
    )

    # Spain: the Spanish lists, filled from the other Spanish lists.
    es_php, es_py, es_rb = php_lists(root, "es_ES"), py_lists(root, "es_ES"), rb_lists(root, "es")
    last = [SPANISH_LOWER_PARTICLE.get(n, n) for n in es_php["lastName"]]
    lists["es"] = (
        fit(es_php["firstNameMale"], [es_py["first_names_male"], es_rb["male_first_name"]], 96, 0,
            16, ok_with(SPANISH, " ")),
        fit(es_php["firstNameFemale"], [es_py["first_names_female"], es_rb["female_first_name"]],
            104, 0, 9, ok_with(SPANISH)),
        fit(last, [es_py["last_names"], es_rb["last_name"]], 766, 0, 12, ok_with(SPANISH, " ")),
    )
    return lists


def check(lists):
    for name, code, *specs, letters in TABLE:
        for i, (size, repeats, longest) in enumerate(specs):
            entries = lists[code][i]
            where = f"{name} list {i}"
            assert len(entries) == size, (where, len(entries))
            assert len(entries) - len(set(entries)) == repeats, where
            assert max(len(n) for n in entries) == longest, (where, max(entries, key=len))
            assert all(entries), where
            assert set("".join(entries)) <= ASCII | letters, (where, set("".join(entries)) - ASCII)
            shapes = SHAPES.get((code, i), {})
            for ch in "- .',":
                count = sum(ch in n for n in entries)
                assert count == shapes.get(ch, 0), (where, ch, count)
    assert lists["aut"][2] == lists["de"][2]
    for entries in lists["gr"]:
        assert all(sum(c in "áéíóúÁÉÍÓ" for c in n) == 1 for n in entries)
    for code in ("de", "es"):
        multi = [n for n in lists[code][2] if " " in n]
        assert sum(n[0].islower() for n in multi) == 2, multi
        assert all(n.count(" ") <= 2 for n in multi), multi


def cpp_string(name):
    return '"' + name.replace("\\", "\\\\").replace('"', '\\"') + '"'


def write(lists, out):
    out.write("// Generated by tools/make-persongenerator-names.py; do not edit by hand.\n")
    out.write("// Name data from Debian's php-faker, python3-fake-factory and ruby-faker packages\n")
    out.write("// (MIT licence), Chinese readings from the Unihan database (Unicode licence);\n")
    out.write("// see tools/persongenerator-names.LICENSE.md.\n")
    out.write('#include "quorm/base.util.persongenerator.names.h"\n\n#include <iterator>\n\n')
    out.write("// clang-format off\nnamespace PersonNames {\n")
    kinds = ["FirstNamesMale", "FirstNamesFemale", "LastNames"]
    for name, code, *_ in TABLE:
        for i, kind in enumerate(kinds):
            if code == "aut" and i == 2:
                continue  # the Austrian provider uses the German family names
            entries = lists[code][i]
            ident = f"k{name}{kind}"
            out.write(f"\nstatic const char* const {ident}Data[] = {{\n")
            line = "   "
            for n in entries:
                item = " " + cpp_string(n) + ","
                if len(line) + len(item) > 100:
                    out.write(line + "\n")
                    line = "   "
                line += item
            out.write(line + "\n};\n")
            out.write(f"const TNameList {ident} = {{{ident}Data, std::size({ident}Data)}};\n")
    out.write("\n}  // namespace PersonNames\n// clang-format on\n")


def main():
    args = sys.argv[1:]
    if args[:1] == ["--root"]:
        root = Path(args[1])
        lists = build(root)
    else:
        with tempfile.TemporaryDirectory() as tmp:
            subprocess.run(["apt-get", "download", *PACKAGES], cwd=tmp, check=True,
                           stdout=subprocess.DEVNULL)
            for deb in Path(tmp).glob("*.deb"):
                subprocess.run(["dpkg-deb", "-x", str(deb), str(Path(tmp) / "root")], check=True)
            lists = build(Path(tmp) / "root")
    check(lists)
    write(lists, sys.stdout)


if __name__ == "__main__":
    main()

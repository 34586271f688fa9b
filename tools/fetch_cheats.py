#!/usr/bin/env python3
"""Fetch cheat codes for a game and write them as VeltoNES cheat-file lines.

Usage: fetch_cheats.py GAME_PATH OUT_FILE [SYSTEM] [--database DIR]

The game is looked up by its file name in the public libretro cheat
database (https://github.com/libretro/libretro-database, folder "cht"),
read over HTTPS. Each code found becomes one line "0 CODE NAME" in
OUT_FILE (switched off; the program checks every code again).

Exit status: 0 codes were found and written; 2 the database could not be
reached; 3 the game is not in the database; 1 bad arguments or OUT_FILE
could not be written. A short reason goes to stderr.

Offline use (tests): --database DIR or VELTO_CHEAT_DB=DIR reads a local
folder with the database's layout instead (DIR/cht/<system folder>/*.cht).
VELTO_CHEAT_URL replaces the base address of the raw files.
"""
import json
import os
import re
import sys
import urllib.error
import urllib.parse
import urllib.request

SYSTEM_FOLDERS = {
    "nes": "Nintendo - Nintendo Entertainment System",
    "fds": "Nintendo - Family Computer Disk System",
}
RAW_BASE = "https://raw.githubusercontent.com/libretro/libretro-database/master"
LIST_BASE = "https://api.github.com/repos/libretro/libretro-database/contents"
TIMEOUT = 8  # seconds per request
MAX_BYTES = 4 * 1024 * 1024


class NoNetwork(Exception):
    pass


def fail(status, reason):
    sys.stderr.write("fetch_cheats: %s\n" % reason)
    sys.exit(status)


def game_title(game_path):
    name = os.path.basename(game_path)
    for ext in (".gz", ".zip", ".7z", ".rar", ".tgz", ".tar"):
        if name.lower().endswith(ext):
            name = name[: -len(ext)]
            break
    stem, dot, ext = name.rpartition(".")
    if dot and ext.lower() in ("nes", "fds", "raw", "unf", "unif"):
        name = stem
    return name


def loose_key(title):
    """The title without tags in brackets, lower case, letters and digits only."""
    title = re.sub(r"[\(\[][^\)\]]*[\)\]]", " ", title)
    return re.sub(r"[^a-z0-9]", "", title.lower())


def pick(title, names):
    """The database file for `title` among `names` (file names ending .cht)."""
    exact = title + ".cht"
    if exact in names:
        return exact
    key = loose_key(title)
    if not key:
        return None
    matches = sorted(n for n in names if n.endswith(".cht") and loose_key(n[:-4]) == key)
    return matches[0] if matches else None


def fetch(url):
    request = urllib.request.Request(url, headers={"User-Agent": "VeltoNES-fetch-cheats"})
    try:
        with urllib.request.urlopen(request, timeout=TIMEOUT) as reply:
            return reply.read(MAX_BYTES)
    except urllib.error.HTTPError as error:
        if error.code == 404:
            return None
        raise NoNetwork("the database answered %d" % error.code)
    except (urllib.error.URLError, OSError, ValueError) as error:
        raise NoNetwork(str(getattr(error, "reason", error)))


def lookup_online(title, folder):
    base = os.environ.get("VELTO_CHEAT_URL", RAW_BASE).rstrip("/")
    quoted_folder = urllib.parse.quote("cht/" + folder)
    data = fetch("%s/%s/%s" % (base, quoted_folder, urllib.parse.quote(title + ".cht")))
    if data is not None:
        return data
    if "VELTO_CHEAT_URL" in os.environ:
        return None
    listing = fetch("%s/%s" % (LIST_BASE, quoted_folder))
    if listing is None:
        return None
    try:
        names = [entry["name"] for entry in json.loads(listing.decode("utf-8")) if isinstance(entry, dict)]
    except (ValueError, KeyError, TypeError):
        raise NoNetwork("the database listing could not be read")
    chosen = pick(title, set(names))
    if chosen is None:
        return None
    return fetch("%s/%s/%s" % (base, quoted_folder, urllib.parse.quote(chosen)))


def lookup_local(title, database, folder):
    directory = os.path.join(database, "cht", folder)
    try:
        names = set(os.listdir(directory))
    except OSError as error:
        fail(2, "cannot read the database folder %r: %s" % (directory, error.strerror))
    chosen = pick(title, names)
    if chosen is None:
        return None
    with open(os.path.join(directory, chosen), "rb") as f:
        return f.read(MAX_BYTES)


def cheat_lines(data):
    """Turns a .cht file ("cheatN_desc", "cheatN_code") into cheat-file lines."""
    text = data.decode("utf-8", "replace")
    fields = {}
    for line in text.splitlines():
        m = re.match(r'\s*cheat(\d+)_(desc|code)\s*=\s*"(.*)"\s*$', line)
        if m:
            fields.setdefault(int(m.group(1)), {})[m.group(2)] = m.group(3)
    lines = []
    for index in sorted(fields):
        entry = fields[index]
        desc = re.sub(r"[\x00-\x1f\x7f]", " ", entry.get("desc", "")).strip()[:63].strip()
        # Several codes that work together are joined with "+".
        for code in re.split(r"[+,;]", entry.get("code", "")):
            code = code.strip().replace(" ", "")
            if not code or len(code) > 40 or not re.fullmatch(r"[A-Za-z0-9:?=\-]+", code):
                continue
            lines.append("0 %s %s\n" % (code, desc or code))
    return lines


def main(argv):
    args = list(argv[1:])
    database = os.environ.get("VELTO_CHEAT_DB", "")
    if "--database" in args:
        at = args.index("--database")
        if at + 1 >= len(args):
            fail(1, "--database needs a folder")
        database = args[at + 1]
        del args[at : at + 2]
    if len(args) < 2:
        fail(1, "usage: fetch_cheats.py GAME_PATH OUT_FILE [SYSTEM] [--database DIR]")
    game_path, out_path = args[0], args[1]
    system = args[2].lower() if len(args) > 2 else "nes"
    if game_path.lower().endswith((".fds", ".raw")):
        system = "fds"
    folder = SYSTEM_FOLDERS.get(system)
    if folder is None:
        fail(1, "unknown system %r" % system)
    title = game_title(game_path)
    try:
        data = lookup_local(title, database, folder) if database else lookup_online(title, folder)
    except NoNetwork as error:
        fail(2, "the cheat database could not be reached (%s)" % error)
    if data is None:
        fail(3, "no codes known for %r" % title)
    lines = cheat_lines(data)
    try:
        with open(out_path, "w", encoding="utf-8") as out:
            out.writelines(lines)
    except OSError as error:
        fail(1, "cannot write %r: %s" % (out_path, error.strerror))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

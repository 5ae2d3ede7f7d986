#!/usr/bin/env python3
"""Fails when a text of the code has no finished translation.

complete.py LUPDATE SOURCES_LIST TS...

Each .ts file is copied into a temporary folder and lupdate takes the code's texts into the copy,
as update_translations would; a text lupdate then marks unfinished (new, changed, or never
translated) or that has an empty translation is named with the .ts file and the place in the code.
The .ts files themselves are left as they are.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET


def problems(ts_path, copy_path):
    found = []
    for context in ET.parse(copy_path).getroot().iter("context"):
        name = context.findtext("name", "")
        for message in context.iter("message"):
            translation = message.find("translation")
            kind = translation.get("type", "") if translation is not None else "missing"
            if kind in ("vanished", "obsolete"):
                continue  # no longer in the code
            texts = [t.text or "" for t in translation.iter("numerusform")] if message.get("numerus") == "yes" \
                else [translation.text or ""]
            if kind == "unfinished" or not all(texts):
                where = ", ".join(
                    "%s:%s" % (os.path.normpath(os.path.join(os.path.dirname(ts_path), loc.get("filename", ""))),
                               loc.get("line", "?"))
                    for loc in message.iter("location"))
                source = message.findtext("source", "")
                found.append("%s: %s \"%s\" (%s) has no finished translation" %
                             (ts_path, name, source, where or "no place in the code"))
    return found


def main():
    lupdate, sources, ts_files = sys.argv[1], sys.argv[2], sys.argv[3:]
    failures = []
    with tempfile.TemporaryDirectory() as work:
        for ts in ts_files:
            # The copy sits beside nothing of the checkout; absolute locations name the code's files.
            copy = os.path.join(work, os.path.basename(ts))
            shutil.copyfile(ts, copy)
            run = subprocess.run([lupdate, "-silent", "-locations", "absolute", "@" + sources, "-ts", copy],
                                 capture_output=True, text=True)
            if run.returncode != 0:
                failures.append("%s: lupdate failed: %s" % (ts, run.stderr.strip()))
                continue
            for line in run.stderr.splitlines():
                # A text lupdate cannot read (a tr() outside a Q_OBJECT class, say) is lost to translators.
                if "warning" in line.lower() or "error" in line.lower():
                    failures.append("%s: lupdate: %s" % (ts, line.strip()))
            # Places in the copy are relative to the copy's folder: name them from the checkout's file.
            for problem in problems(copy, copy):
                failures.append(problem.replace(copy, ts, 1))
    for failure in failures:
        print(failure)
    print("%d text(s) without a finished translation" % len(failures) if failures else "every text is translated")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

#!/bin/sh
# The headless programs run on servers and build machines without a desktop: none of them may need
# a widget or GUI library. Fails naming each program that does (readelf's NEEDED entries).
status=0
for program in "$@"; do
  if ! needed=$(readelf -d "$program" | grep '(NEEDED)'); then
    echo "cannot read the dynamic section of $program"
    status=1
    continue
  fi
  widgets=$(printf '%s\n' "$needed" | grep -E 'libQt6(Widgets|Gui)\.so' || true)
  if [ -n "$widgets" ]; then
    echo "$(basename "$program") needs a desktop library:"
    printf '%s\n' "$widgets"
    status=1
  fi
done
exit $status

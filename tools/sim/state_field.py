#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""state_field.py FILE NAME...: values from the JSON that grottan-sim's
--state writes, one a line. A name is looked for among the run's own fields
(stop, retrace, frames, state_hash, frame_hash), then among the game's
variables under "state"; a name that is in neither ends it with status 1."""
import json
import sys

if len(sys.argv) < 3:
    sys.exit(__doc__)
with open(sys.argv[1]) as f:
    run = json.load(f)
for name in sys.argv[2:]:
    value = run[name] if name in run else run["state"].get(name)
    if value is None:
        sys.exit(f"{sys.argv[1]}: no field {name}")
    print(value)

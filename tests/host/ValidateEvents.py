"""Checks a quorun --json event stream: every line one JSON object that the events' schema
accepts. Prints one line per fault and exits 1 when there is any."""
import json
import sys

import jsonschema


def main(schema_path, events_path):
    with open(schema_path, encoding="utf-8") as schema_file:
        schema = json.load(schema_file)
    faults = []
    with open(events_path, encoding="utf-8", newline="") as events:
        for number, line in enumerate(events, 1):
            if not line.endswith("\n"):
                faults.append(f"line {number}: no line end")
            try:
                jsonschema.validate(json.loads(line), schema)
            except (ValueError, jsonschema.ValidationError) as error:
                faults.append(f"line {number}: {str(error).splitlines()[0]}")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))

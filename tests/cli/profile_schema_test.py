"""docs/profile.schema.json against the project's profiles: every profile fixture and the complete
example of docs/profile-format.md are valid; a misspelled key and a code in the wrong letter case
are not. Usage: profile_schema_test.py SCHEMA FIXTURES_FOLDER FORMAT_DOC"""
import json
import pathlib
import re
import sys

import jsonschema


def main():
    schema_path, fixtures, doc = (pathlib.Path(a) for a in sys.argv[1:4])
    schema = json.loads(schema_path.read_text())
    jsonschema.Draft202012Validator.check_schema(schema)
    validator = jsonschema.Draft202012Validator(schema)
    failures = []

    def check(what, profile, valid=True):
        errors = list(validator.iter_errors(profile))
        if valid and errors:
            failures.append(f"{what}: {errors[0].message} at {list(errors[0].absolute_path)}")
        if not valid and not errors:
            failures.append(f"{what}: accepted, but should not be")

    profiles = sorted(fixtures.rglob("*profile*.json"))
    if not profiles:
        failures.append(f"no profile fixtures under {fixtures}")
    for path in profiles:
        content = json.loads(path.read_text())
        for i, profile in enumerate(content if isinstance(content, list) else [content]):
            check(f"{path.relative_to(fixtures)}[{i}]", profile)

    blocks = re.findall(r"```json\n(.*?)```", doc.read_text(), re.S)
    example = json.loads(blocks[-1])
    check("the complete example", example)
    for key in example:
        if key not in schema["properties"]:
            failures.append(f"the complete example has {key}, which the schema does not know")
    missing = set(schema["properties"]) - set(example)
    if missing:
        failures.append(f"the complete example lacks {sorted(missing)}")

    misspelled = dict(example, fieldTemplate=[])
    check("a misspelled key", misspelled, valid=False)
    wrong_code = json.loads(json.dumps(example))
    wrong_code["columnMappings"]["1"] = "Date"
    check("a field code in capitals", wrong_code, valid=False)
    wrong_rule = json.loads(json.dumps(example))
    del wrong_rule["renameRules"][0]["memoTemplate"]
    check("a rule without memoTemplate", wrong_rule, valid=False)

    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

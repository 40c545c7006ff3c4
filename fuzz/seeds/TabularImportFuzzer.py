# The first byte picks the reader: even for CSV, odd for a JSON array of flat objects (which the
# analyser also profiles, or compares when a NUL byte splits it in two).
import json

CSV = b"\x00"
JSON = b"\x01"


def records(rows):
    return json.dumps(rows, separators=(",", ":")).encode()


papers = [
    {"year": 2019, "title": "A study", "score": 3.5, "open": True},
    {"year": 2021, "title": "Another", "score": None, "open": False},
    {"year": 2021, "title": "Caf\u00e9 \u00e9t\u00e9", "score": -1e-3, "open": None},
]
changed = [
    {"year": "2019", "title": "A study", "pages": 12},
    {"year": "n/a", "title": "Another", "pages": 7},
]

SEEDS = {
    "csv-header-rows": CSV + b"year,title,score\n2019,A study,3.5\n2021,Another,\n",
    "csv-quoted": CSV + b'title,note\r\n"Quoted, with comma","He said ""hi"""\r\n"line\nbreak",x\r\n',
    "csv-semicolon-bom": CSV + "\ufeffname;count\nb\u00e4r;1\nfoo;2.5e3\n".encode(),
    "csv-ragged": CSV + b"a,b\n1\n1,2,3\n",
    "csv-duplicate-header": CSV + b"a,a\n1,2\n",
    "json-records": JSON + records(papers),
    "json-mixed-types": JSON + records([{"v": 1}, {"v": "x"}, {"v": 1.5}, {"v": True}, {"w": None}]),
    "json-empty": JSON + b"[]",
    "json-nested-refused": JSON + b'[{"a":{"b":1}},{"a":[1]}]',
    "json-big-numbers": JSON + b'[{"n":9223372036854775807},{"n":18446744073709551615},{"n":-0.0},{"n":1e308}]',
    "json-compare": JSON + records(papers) + b"\x00" + records(changed),
    "json-compare-empty-side": JSON + records(changed) + b"\x00[]",
}

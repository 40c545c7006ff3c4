# Analysis results: a dataset profile and a dataset comparison, as the analyser writes them, and a
# few near misses of the strict rules.
import json


def encoded(document):
    return json.dumps(document, separators=(",", ":"), sort_keys=True).encode()


engine = {"name": "quillbrae-local", "version": "1.0.0"}
column = {
    "name": "score", "kind": "numeric", "count": 3, "nullCount": 1, "uniqueCount": 2, "nullRate": 0.3333,
    "stats": {"mean": 1.25, "min": -1, "max": 3.5, "histogram": [{"from": -1, "to": 3.5, "count": 2}]},
    "details": {"sample": ["3.5", None]},
    "alerts": [{"level": "warn", "code": "nulls.present", "message": "Column score has nulls."}],
}
profile = {
    "contractVersion": 1, "kind": "dataset_profile", "provenance": {"generatedAt": None},
    "options": {"mode": "full", "sampledRows": 3, "seed": 42}, "engine": engine,
    "columns": [column, dict(column, name="title", kind="text", stats={}, alerts=[])],
    "alerts": [{"level": "info", "code": "rows.few", "message": "Only three rows."}],
    "extensions": {"x-note": {"list": [1, [2, {"k": True}]]}},
    "descriptor": {"source": "papers.json", "rowCount": 3, "schema": {"score": "numeric", "title": "text"}},
    "correlations": {"labels": ["score", "year"], "values": [[1, None], [None, 1]], "pairCounts": [[2, 1], [1, 3]]},
}
comparison = {
    "contractVersion": 1, "kind": "dataset_comparison", "provenance": {}, "options": {}, "engine": engine,
    "columns": [{"name": "score", "sideKinds": {"a": "numeric", "b": None}, "compatible": False,
                 "profiles": {"a": column, "b": None}, "delta": {"mean": -0.5}, "notes": ["schema drift"]}],
    "alerts": [{"level": "warn", "code": "schema.drift", "message": "Column score changed type or presence."}],
    "sides": {"a": {"label": "before", "source": "a.json", "rowCount": 3, "schema": {"score": "numeric"}},
              "b": {"label": "after", "source": "b.json", "rowCount": None, "schema": {}}},
}

SEEDS = {
    "profile": encoded(profile),
    "profile-minimal": encoded(dict(profile, columns=[], alerts=[], correlations={"labels": [], "values": [], "pairCounts": []})),
    "comparison": encoded(comparison),
    "version-2": encoded(dict(profile, contractVersion=2)),
    "unknown-kind": encoded(dict(profile, kind="dataset_summary")),
    "bad-alert-code": encoded(dict(comparison, alerts=[{"level": "error", "code": "a..b", "message": ""}])),
    "huge-number": encoded(profile).replace(b'"mean":1.25', b'"mean":1e400'),
}

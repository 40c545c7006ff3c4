# Stored charts over the program's table. Each carries the table's content hash, worked out here
# the way the table writes its canonical bytes, so that the charts reach the rows.
import hashlib
import json


def canonical(value):
    return json.dumps(value, separators=(",", ":"), sort_keys=True, ensure_ascii=False).encode()


def cell(kind, value=None):
    return {"type": kind} if kind == "null" else {"type": kind, "value": value}


table = {
    "columns": [{"name": "year", "type": "integer"}, {"name": "count", "type": "double"},
                {"name": "venue", "type": "string"}, {"name": "accepted", "type": "boolean"}],
    "rows": [
        [cell("integer", 2019), cell("double", 3.5), cell("string", "Nature"), cell("boolean", True)],
        [cell("integer", 2021), cell("double", -1.25), cell("null"), cell("boolean", False)],
        [cell("integer", 2021), cell("null"), cell("string", "Cell"), cell("null")],
        [cell("null"), cell("double", 0.5), cell("string", "Nature"), cell("boolean", True)],
    ],
}
TABLE_HASH = hashlib.sha256(canonical(table)).hexdigest()


def compare(field, operation, kind, value=None):
    scalar = {kind: {}} if kind == "null" else {kind: {"_0": value}}
    return {"comparison": {"field": field, "operation": operation, "value": scalar}}


def mapping(channel, field):
    return {"channel": channel, "field": field}


bar = {
    "version": 1, "template": "bar", "templateVersion": 1,
    "datasetVersionID": "7A0B2B1E-5C7D-4E55-9B8F-2C3D4E5F6071", "datasetContentHash": TABLE_HASH,
    "mappings": [mapping("x", "venue"), mapping("y", "count")],
    "filters": {"all": {"_0": [compare("year", "greaterThanOrEqual", "integer", 2000),
                               {"not": {"_0": compare("venue", "equal", "null")}}]}},
    "aggregation": {"operation": "sum", "field": "count", "groupBy": ["venue"]},
    "sort": [{"field": "count", "direction": "descending"}], "limit": 50,
    "palette": {"singleRoot": {"_0": "blue"}}, "title": "Counts by venue",
    "accessibility": {"summary": "Summed counts per venue.", "distinguishWithoutColor": True},
}
scatter = dict(bar, template="scatter", mappings=[mapping("x", "year"), mapping("y", "count"), mapping("color", "venue")],
               filters={"any": {"_0": [compare("venue", "contains", "string", "Nat"),
                                       compare("accepted", "notEqual", "boolean", False),
                                       compare("count", "lessThan", "double", 1.5)]}},
               aggregation=None, sort=[{"field": "year", "direction": "ascending"}, {"field": "venue", "direction": "descending"}],
               palette={"twoRoot": {"_0": "gold", "_1": "pink"}}, subtitle="Per paper", notes="Draft")
treemap = dict(bar, template="treemap", mappings=[mapping("label", "venue"), mapping("size", "count")],
               filters=None, aggregation={"operation": "count", "groupBy": ["venue", "accepted"]}, sort=[],
               limit=None, palette={"multiCategory": {"_0": ["orange", "olive", "blue"]}})
network = dict(bar, template="network", mappings=[mapping("source", "venue"), mapping("target", "accepted")],
               aggregation={"operation": "mean", "field": "count", "groupBy": ["venue", "accepted"]},
               filters=compare("year", "equal", "integer", 2021))

SEEDS = {
    "bar": canonical(bar),
    "scatter": canonical(scatter),
    "treemap": canonical(treemap),
    "network": canonical(network),
    "heatmap-wrong-type": canonical(dict(bar, template="heatmap", mappings=[
        mapping("x", "year"), mapping("y", "venue"), mapping("color", "venue")], aggregation=None)),
    "line-stale": canonical(dict(bar, template="line", datasetContentHash="0" * 64)),
    "unknown-field": canonical(dict(bar, filters=compare("region", "equal", "string", "EU"))),
    "limit-zero": canonical(dict(bar, limit=0, version=2)),
}

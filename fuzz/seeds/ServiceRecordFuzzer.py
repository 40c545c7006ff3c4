# The first byte picks the record: 0 a service request, 1 a service response, 2 a lifecycle report.
import base64
import json


def encoded(record):
    return json.dumps(record, separators=(",", ":")).encode()


def b64(data):
    return base64.b64encode(data).decode()


records = b'[{"year":2020,"title":"A"},{"year":2021,"title":"B"}]'
request = {
    "contractVersion": 1, "id": "6F9619FF-8B86-4011-B42D-00C04FC964FF", "operation": "profile",
    "inputs": [{"data": b64(records), "label": "papers.json"}],
}
compare = dict(request, operation="compare",
               inputs=[{"data": b64(records), "label": "before"}, {"data": b64(b"[]"), "label": "after \u00e9"}])
report = {"duplicateRejected": True, "timeoutBounded": True, "cancelCleaned": True,
          "malformedRejected": True, "oversizeRejected": False, "progressOrdered": True}

SEEDS = {
    "request-profile": b"\x00" + encoded(request),
    "request-compare": b"\x00" + encoded(compare),
    "request-bad-base64": b"\x00" + encoded(dict(request, inputs=[{"data": "YWJj=x", "label": ""}])),
    "request-empty": b"\x00{}",
    "response-result": b"\x01" + encoded({"result": b64(b'{"contractVersion":1}')}),
    "response-error": b"\x01" + encoded({"errorCode": "invalidRequest"}),
    "response-both": b"\x01" + encoded({"result": "", "errorCode": "timeout"}),
    "report": b"\x02" + encoded(report),
    "report-missing-key": b"\x02" + encoded({key: value for key, value in report.items() if key != "cancelCleaned"}),
}

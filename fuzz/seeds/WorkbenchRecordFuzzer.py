# The first byte picks the record: 0 capture batch, 1 artifact revision, 2 action plan, 3 action
# journal, 4 Talvik bundle, 5 routing proposal. The program knows one revision and one operation,
# KNOWN below, so that plans and journals naming it reach the rules behind the reference check.
import json


def encoded(record):
    return json.dumps(record, separators=(",", ":"), ensure_ascii=False).encode()


KNOWN = "00000000-0000-4000-8000-000000000001"
BATCH = "1B4E28BA-2FA1-41D2-883F-0016D3CCA427"
REVISION = "2C5F39CB-3FB2-42E3-994F-1127E4DDB538"
PLAN = "3D6F4ADC-40C3-43F4-AA5F-2238F5EEC649"
HASH = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"
OTHER_HASH = "2C26B46B68FFC68FF99B453C1D30413413422D706483BFA0F98A5E886266E7AE"

routing = {"route": "papers", "confidence": 0.9, "ruleIdentifier": "extension.pdf",
           "explanation": "PDF files are papers."}
local_item = {"id": "4E7F5BED-51D4-44F5-BB6F-3349F6FFD75A",
              "source": {"kind": "localAccessReference", "referenceID": "grant-1"},
              "originalName": "paper.pdf", "byteCount": 1024, "contentType": "com.adobe.pdf",
              "sha256": HASH, "routing": routing}
remote_item = {"id": "5F8F6CFE-62E5-45F6-8C7F-445AF7FFE86B",
               "source": {"kind": "remoteReference", "referenceID": "link-1",
                          "remoteURI": "https://example.org/data.csv"},
               "originalName": "data.csv", "byteCount": 0,
               "routing": dict(routing, route="data", ruleIdentifier="extension.csv", explanation="Tables.")}
batch = {"schemaVersion": 1, "id": BATCH, "capturedAt": 787000000.5, "intake": "drop", "state": "captured",
         "intent": "proposeRoutes", "sourceApplication": "Files", "items": [local_item, remote_item]}
revision = {"schemaVersion": 1, "id": KNOWN, "artifactID": "6A9F7D0F-73F6-46A7-9D8F-556BA8FFF97C",
            "filename": "paper.pdf", "mediaType": "application/pdf",
            "identity": {"sha256": HASH, "byteCount": 1024},
            "provenance": {"provider": "arXiv", "stableIdentifier": "arXiv:2101.00001v2", "revision": "v2",
                           "retrievedAt": 787000100},
            "license": {"identifier": "CC-BY-4.0", "gateState": "accepted", "acknowledgementDate": 787000200},
            "semantics": "exact", "parentCaptureBatchID": BATCH, "derivedFromRevisionIDs": []}
operation = {"id": KNOWN, "kind": "copy", "sourceRevisionID": KNOWN,
             "destination": {"rootReferenceID": "library", "relativePath": "papers/2021/paper.pdf"},
             "precondition": {"expectedSourceSHA256": HASH}, "collisionDisposition": "uniquify",
             "consentRequirements": ["reviewedPlan"],
             "expectedOutput": {"mediaType": "application/pdf", "expectedSHA256": HASH}}
delete = {"id": "7B0A8E1A-84A7-47B8-AE9F-667CB9AAA08D", "kind": "delete", "sourceRevisionID": KNOWN,
          "precondition": {"expectedSourceSHA256": OTHER_HASH},
          "consentRequirements": ["reviewedPlan", "destructiveChange"]}
plan = {"schemaVersion": 1, "id": PLAN, "captureBatchID": BATCH, "createdAt": 787000300,
        "operations": [operation, delete]}
journal = {"schemaVersion": 1, "id": "8C1B9F2B-95B8-48C9-BFA0-778DCABBB19E", "planID": PLAN,
           "startedAt": 787000400, "completedAt": 787000401.25,
           "entries": [{"id": "9D2CA03C-A6C9-49DA-80B1-889EDBCCC2AF", "operationID": KNOWN, "outcome": "succeeded",
                        "observedBeforeSHA256": HASH, "observedAfterSHA256": OTHER_HASH,
                        "inverseOperation": {"kind": "delete",
                                             "destination": {"rootReferenceID": "library", "relativePath": "x"}}}]}
bundle = {"schemaVersion": 1, "id": "AE3DB14D-B7DA-4AEB-91C2-99AFECDDD3B0",
          "producer": {"name": "Quillbrae", "version": "1.0", "capabilities": ["capture", "plans"]},
          "captureBatch": batch, "artifactRevisions": [revision],
          "findingReferences": [{"id": "BF4EC25E-C8EB-4BFC-A2D3-AAB0FDEEE4C1", "relativePath": "findings/a.json",
                                 "sha256": HASH}],
          "actionPlans": [plan], "journals": [journal],
          "signature": {"algorithm": "ed25519", "keyIdentifier": "key-1", "value": "c2lnbmF0dXJl"}}

SEEDS = {
    "batch": b"\x00" + encoded(batch),
    "batch-bad-link": b"\x00" + encoded(dict(batch, items=[dict(remote_item, source=dict(
        remote_item["source"], remoteURI="ftp://example.org/x"))])),
    "batch-empty": b"\x00" + encoded(dict(batch, items=[], intake="bundleImport", state="cancelled", intent="inbox")),
    "revision": b"\x01" + encoded(revision),
    "revision-unknown-gate": b"\x01" + encoded(dict(revision, license={"gateState": "unknown"}, semantics="partial",
                                                    parentCaptureBatchID=None, mediaType=None)),
    "plan": b"\x02" + encoded(plan),
    "plan-escaping-path": b"\x02" + encoded(dict(plan, operations=[dict(operation, destination={
        "rootReferenceID": "library", "relativePath": "../outside/./x//y"})])),
    "plan-replace-without-consent": b"\x02" + encoded(dict(plan, operations=[dict(
        operation, collisionDisposition="replaceAfterConsent")])),
    "journal": b"\x03" + encoded(journal),
    "journal-failed-entry": b"\x03" + encoded(dict(journal, completedAt=None, entries=[dict(
        journal["entries"][0], outcome="failed", observedAfterSHA256=None, inverseOperation=None)])),
    "bundle": b"\x04" + encoded(bundle),
    "bundle-unsigned": b"\x04" + encoded({key: value for key, value in bundle.items() if key != "signature"}),
    "routing": b"\x05" + encoded(routing),
    "routing-out-of-range": b"\x05" + encoded(dict(routing, route="media", confidence=1.5)),
}

# The first byte picks the record: even a synthesis request, odd a synthesis result, which the
# program holds against the evidence E1 and E2 it sent under the scope "scope-1".
import json


def encoded(record):
    return json.dumps(record, separators=(",", ":"), ensure_ascii=False).encode()


evidence = [
    {"id": "E1", "documentID": "document-1", "documentTitle": "First study", "pageNumber": 1,
     "text": "The treatment reduced symptoms."},
    {"id": "E2", "documentID": "document-2", "documentTitle": "", "pageNumber": 3,
     "text": "No effect was seen in the control group."},
]
request = {"contractVersion": 1, "question": "Does the treatment work?", "purpose": "A literature review",
           "evidence": evidence, "scopeHash": "scope-1"}


def claims(*entries):
    return [{"text": text, "evidenceIDs": ids} for text, ids in entries]


result = {
    "contractVersion": 1,
    "claims": claims(("The treatment reduced symptoms.", ["E1"]), ("Controls saw no change.", ["E2", "E1"])),
    "methods": claims(("A trial and a cohort.", ["E1", "E2"])),
    "findings": [], "gaps": claims(("No long-term data.", ["E2"])), "uncertainties": [],
    "provider": "local", "model": "on-device", "scopeHash": "scope-1",
}

SEEDS = {
    "request": b"\x00" + encoded(request),
    "request-untrimmed": b"\x00" + encoded(dict(request, question="  Does it work?\n")),
    "request-duplicate-ids": b"\x00" + encoded(dict(request, evidence=[evidence[0], evidence[0]])),
    "request-unicode": b"\x00" + encoded(dict(request, purpose="R\u00e9sum\u00e9 \U0001F469\u200D\U0001F52C",
                                              evidence=[dict(evidence[0], text="e\u0301 \u0915\u094D\u0937")])),
    "result": b"\x01" + encoded(result),
    "result-unknown-id": b"\x01" + encoded(dict(result, findings=claims(("Made up.", ["E9"])))),
    "result-uncited": b"\x01" + encoded(dict(result, findings=claims((" ", ["E1"])))),
    "result-other-scope": b"\x01" + encoded(dict(result, scopeHash="scope-2")),
    "result-extra-key": b"\x01" + encoded(dict(result, note="x")),
}

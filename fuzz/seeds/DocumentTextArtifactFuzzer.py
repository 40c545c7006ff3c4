# Stored document texts with the section and evidence spans that point into their pages.
import json


def encoded(record):
    return json.dumps(record, separators=(",", ":"), ensure_ascii=False).encode()


def span(page, start, end):
    return {"pageNumber": page, "startOffset": start, "endOffset": end}


artifact = {
    "sourceHash": "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
    "extractorHash": "2c26b46b68ffc68ff99b453c1d30413413422d706483bfa0f98a5e886266e7ae",
    "extractionVersion": "1",
    "extractionMethod": "embeddedText",
    "pages": [{"pageNumber": 1, "text": "Abstract. The treatment reduced symptoms."},
              {"pageNumber": 2, "text": "Caf\u00e9 e\u0301t\u00e9 \U0001F469\u200D\U0001F52C na\u00efve"},
              {"pageNumber": 3, "text": ""}],
    "sections": [{"title": "Abstract", "span": span(1, 0, 9)}],
    "evidence": [{"label": "E1", "span": span(1, 10, 42)}, {"span": span(2, 2, 8)}],
}

SEEDS = {
    "artifact": encoded(artifact),
    "ocr-spans-past-the-page": encoded(dict(artifact, extractionMethod="opticalCharacterRecognition",
                                            evidence=[{"span": span(1, 40, 400)}, {"span": span(9, 0, 1)},
                                                      {"span": span(2, 5, 3)}, {"span": span(3, -1, 0)}])),
    "repeated-page-numbers": encoded(dict(artifact, extractionMethod="mixed",
                                          pages=[{"pageNumber": 1, "text": "short"}, {"pageNumber": 1, "text": "longer text"}],
                                          evidence=[{"label": None, "span": span(1, 0, 11)}])),
    "unknown-method": encoded(dict(artifact, extractionMethod="scanned")),
    "repeated-key": b'{"sourceHash":"a","sourceHash":"b"}',
}

# The hosted gateway's answers to a batch: a full one, per-document errors, and values of the
# wrong type or range that must fail the whole read.
import json


def answer(body):
    return json.dumps(body, ensure_ascii=False).encode()


CITATION = {
    "type": "article-journal",
    "title": "  Sparse Mixtures of Tiny Experts\n",
    "authors": [{"family": "Okafor", "given": "Mira"}, {"family": "Lindqvist", "given": None}],
    "container_title": "Journal of Small Models",
    "issued_year": 2023,
    "publisher": "Lakeside Press",
    "doi": "10.5555/TINY.2023",
    "isbn": "9780262033848",
    "pmid": "12345678",
    "arxiv_id": "2304.01234",
    "url": "https://example.org/tiny",
}

SEEDS = {
    "batch": answer({"schema_version": 1, "batch_id": "batch-7", "results": [
        {"document_id": "document-1", "citation": CITATION, "confidence": 0.91, "needs_review": False,
         "provider": "xai", "model": "grok-4.3"},
        {"document_id": "document-2", "citation": None, "error": "no readable text"},
        {"document_id": "document-3", "citation": {"title": " \t "}, "confidence": 1.7}]}),
    "empty": answer({"schema_version": 1, "results": []}),
    "no-results": answer({"schema_version": 2, "batch_id": None}),
    "year-as-text": answer({"schema_version": 1, "results": [{"document_id": "a", "citation": {"issued_year": "2015"}}]}),
    "author-without-family": answer({"schema_version": 1, "results": [{"document_id": "a", "citation": {"authors": [{"given": "Ann"}]}}]}),
    "huge-version": answer({"schema_version": 1e20, "results": []}),
    "cut-off": b'{"schema_version":1,"results":[{"document_id":"a","citation":{"title":"T',
    "array": b"[]",
}

# Catalog replies behind the byte that picks the lookup: 0 Crossref work, 1 Crossref search,
# 2 PubMed summary (PMID 12345678), 3 Semantic Scholar paper, 4 Open Library books
# (ISBN:9780262033848). Each lookup gets a full reply and a few near misses.
import json

CROSSREF_FETCH, CROSSREF_SEARCH, PUBMED, SEMANTIC_SCHOLAR, OPEN_LIBRARY = range(5)


def reply(selector, body):
    if not isinstance(body, bytes):
        body = json.dumps(body, ensure_ascii=False).encode()
    return bytes([selector]) + body


WORK = {
    "DOI": "10.5555/Tiny.Experts.2023",
    "title": ["Sparse Mixtures of Tiny Experts", "A subtitle"],
    "author": [{"given": "Mira", "family": "Okafor", "sequence": "first"}, {"name": "The Routing Consortium"}],
    "issued": {"date-parts": [[2023, 4, 3]]},
    "published": {"date-parts": [[2023, None]]},
    "container-title": ["Journal of Small Models"],
    "publisher": "Lakeside Press",
    "type": "journal-article",
    "ISBN": ["9780262033848"],
    "abstract": "<jats:p>We study <jats:italic>routing</jats:italic> &amp; more.</jats:p>",
    "URL": "https://doi.org/10.5555/tiny.experts.2023",
}

ARTICLE = {
    "uid": "12345678",
    "title": "Dose and response in small trials.",
    "authors": [{"name": "Okafor MA Jr", "authtype": "Author"}, {"name": "Trial Group", "authtype": "CollectiveName"},
                {"name": "Lindqvist P"}],
    "sortpubdate": "2019/03/01 00:00",
    "pubdate": "2019 Mar",
    "source": "J Small Trials",
    "articleids": [{"idtype": "pubmed", "value": "12345678"}, {"idtype": "doi", "value": "10.5555/DOSE.1"}],
}

PAPER = {
    "paperId": "abc123",
    "title": "Sparse Mixtures of Tiny Experts",
    "authors": [{"authorId": "1", "name": "Mira Ada Okafor"}, {"name": "Plato"}, {"name": None}],
    "year": 2023,
    "externalIds": {"DOI": "10.5555/Tiny.Experts.2023", "ArXiv": "2304.01234"},
    "venue": "SmallConf",
    "publicationVenue": {"id": "v1", "name": "Conference on Small Models"},
    "publicationTypes": ["Conference", "JournalArticle"],
    "abstract": "We study routing.",
    "url": "https://www.semanticscholar.org/paper/abc123",
}

BOOK = {
    "url": "https://openlibrary.org/books/OL1M/Algorithms",
    "title": "Introduction to Algorithms",
    "authors": [{"url": "https://openlibrary.org/authors/OL1A", "name": "Cormen, Thomas H."}, {"name": "Leiserson and Rivest"}],
    "publish_date": "July 31, 2009",
    "publishers": [{"name": "MIT Press"}],
    "identifiers": {"isbn_13": ["9780262033848"], "isbn_10": ["0262033844"]},
}

SEEDS = {
    "crossref-work": reply(CROSSREF_FETCH, {"status": "ok", "message-type": "work", "message-version": "1.0.0", "message": WORK}),
    "crossref-work-minimal": reply(CROSSREF_FETCH, {"message": {"type": "book-chapter", "issued": {"date-parts": [[]]}}}),
    "crossref-work-no-message": reply(CROSSREF_FETCH, {"status": "ok"}),
    "crossref-work-wrong-type": reply(CROSSREF_FETCH, {"message": {"title": "not a list", "issued": {"date-parts": [["2020"]]}}}),
    "crossref-search": reply(CROSSREF_SEARCH, {"status": "ok", "message-type": "work-list",
                                               "message": {"total-results": 2, "items": [WORK, {"type": "dataset"}]}}),
    "crossref-search-empty": reply(CROSSREF_SEARCH, {"message": {"items": []}}),
    "crossref-search-cut": reply(CROSSREF_SEARCH, b'{"message":{"items":[{"DOI":"10.1/x","title":["T'),
    "pubmed": reply(PUBMED, {"header": {"type": "esummary", "version": "0.3"},
                             "result": {"uids": ["12345678"], "12345678": ARTICLE}}),
    "pubmed-other-record": reply(PUBMED, {"result": {"uids": ["1"], "1": {"title": "Other"},
                                                     "12345678": {"authors": [{"authtype": "Author"}]}}}),
    "pubmed-error": reply(PUBMED, {"error": "Invalid uid", "result": None}),
    "pubmed-dots": reply(PUBMED, {"result": {"12345678": {"title": ". . .", "pubdate": "\u0661\u0669\u0669\u0668 Dec"}}}),
    "semantic-scholar": reply(SEMANTIC_SCHOLAR, PAPER),
    "semantic-scholar-sparse": reply(SEMANTIC_SCHOLAR, {"title": "T", "year": 2.0e3, "publicationVenue": {"name": ""},
                                                        "venue": "", "publicationTypes": ["Book", "BookSection"]}),
    "semantic-scholar-big-year": reply(SEMANTIC_SCHOLAR, {"year": 1e300, "authors": [{"name": "  "}]}),
    "open-library": reply(OPEN_LIBRARY, {"ISBN:9780262033848": BOOK}),
    "open-library-other-key": reply(OPEN_LIBRARY, {"ISBN:0262033844": {"title": "Other", "publish_date": "c1999"},
                                                   "ISBN:9780262033848": {"publish_date": "20\u0661\u0662"}}),
    "open-library-empty": reply(OPEN_LIBRARY, {}),
    "open-library-bad-author": reply(OPEN_LIBRARY, {"ISBN:9780262033848": {"authors": [{"url": "x"}]}}),
    "not-json": reply(CROSSREF_FETCH, b"<html>Service Unavailable</html>"),
}

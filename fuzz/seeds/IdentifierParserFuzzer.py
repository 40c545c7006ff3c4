# Free text with each kind of identifier the parser looks for.
SEEDS = {
    "doi": b"Published as doi:10.1000/xyz123 in 2020.",
    "doi-url": b"https://doi.org/10.1038/nphys1170.",
    "arxiv": b"Preprint arXiv:2101.00001v2 [cs.LG]",
    "arxiv-old": b"see arXiv:hep-th/9901001",
    "pmid": b"PMID: 12345678",
    "isbn13": b"ISBN 978-0-262-03384-8",
    "isbn10": b"ISBN-10: 0-262-03384-4",
    "orcid": b"ORCID https://orcid.org/0000-0002-1825-0097",
    "mixed": "Ünïcode title\r\ndoi:10.1000/ÄÖ PMID:1 arXiv:1234.56789 ISBN 9780262033848".encode(),
}

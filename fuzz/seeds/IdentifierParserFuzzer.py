# Free text with each kind of identifier the parser looks for.
SEEDS = {
    "doi": b"Published as doi:10.1000/xyz123 in 2020.",
    "doi-url": b"https://doi.org/10.1038/nphys1170.",
    "doi-punctuation": b"(see 10.1016/S0140-6736(20)30183-5), and 10.1234/a;b:c/d.",
    "arxiv": b"Preprint arXiv:2101.00001v2 [cs.LG]",
    "arxiv-old": b"see arXiv:hep-th/9901001",
    "arxiv-old-subject": b"ARXIV: math.GT/0309136 and arXiv:  1501.0001",
    "pmid": b"PMID: 12345678",
    "pmid-long": b"pmid 123456789 PMID:42.",
    "isbn13": b"ISBN 978-0-262-03384-8",
    "isbn10": b"ISBN-10: 0-262-03384-4",
    "isbn10-x": b"ISBN 0-8044-2957-X, not 12345678901234",
    "isbn-spaces": b"979 10 90636 07 1 and 9780306406157",
    "orcid": b"ORCID https://orcid.org/0000-0002-1825-0097",
    "orcid-x": b"orcid: 0000-0002-1694-233X; 0000-0002-1694-2339",
    "digits-of-other-scripts": "PMID: \u0661\u0662\u0663 ISBN \u0669\u0667\u0668\u0660\u0662\u0666\u0662\u0660\u0663\u0663\u0668\u0664\u0668".encode(),
    "legacy-doi": b"doi:10.1002/(SICI)1097-4571(199806)49:8<693::AID-ASI4>3.0.CO;2-0 <https://doi.org/10.1/x>",
    "pubmed-id": b"PubMed ID: 22222222",
    "pages": b"A Study\nhttps://doi.org/10.1016/j.cell.\n2020.01.001\fReferences\n[1] doi:10.1000/a\n"
             b"PLOS ONE | https://doi.org/10.5555/own\f[2] doi:10.1000/b\nPLOS ONE | https://doi.org/10.5555/own",
    "mixed": "Ünïcode title\r\ndoi:10.1000/ÄÖ PMID:1 arXiv:1234.56789 ISBN 9780262033848".encode(),
}

# Saved web pages: a title element and the meta elements publishers put in page heads.
SEEDS = {
    "article-head": b"""<!DOCTYPE html>
<html><head><meta charset="utf-8"><title> A Study of Things </title>
<meta name="citation_title" content="A Study of Things">
<meta name="citation_author" content="Lee, Ann">
<meta name="citation_author" content="Chen, Bo">
<meta name="citation_date" content="2019/05/01">
<meta name="citation_doi" content="doi:10.1000/xyz.">
<meta name="citation_publisher" content="Press">
</head><body><p>Text</p></body></html>""",
    "dublin-core": b"<meta name='DC.title' content='DC Title'><meta name='dc.creator' content='Creator'>"
    b"<META NAME='DC.Date' CONTENT='c. 1998-2001'><meta name='dc.publisher' content='DC Press'>"
    b"<meta name=\"author\" content=\"Site Author\">",
    "quotes": b"<meta name=\"citation_title\" content=\"Alzheimer's Disease\">"
    b"<meta name='citation_title' content='The \"Best\" Paper'>"
    b"<meta content=\"Before\" name=\"Citation_Title\">",
    "across-lines": b"<TITLE lang=\"en\">\n  A &amp; <i>B</i>\n</TITLE><META\n name=\"citation_title\"\n content=\"\n Spread \"\n>",
    "unusable": b"<meta property=\"og:title\" content=\"x\"><meta name=\"citation_title\"><meta name=\"keywords\" content=\"a\">"
    b"<meta name=\"citation_doi\" content=\"none\"><title></title>",
    "unclosed": b"<html><head><title>Never closed<meta name=\"citation_title\" content=\"T",
    "latin1": "<title>Caf\u00e9 \u00e9tude</title><meta name=\"dc.title\" content=\"\u00c9tude\u00a0\">".encode("latin-1"),
}

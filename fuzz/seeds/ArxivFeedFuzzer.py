# Atom feeds in the shape the arXiv query API answers with: one entry, its error entry, and a few
# near misses around what the parser tracks (authors, arxiv:doi, a second entry, a cut-off feed).
FEED_START = b"""<?xml version="1.0" encoding="UTF-8"?>
<feed xmlns="http://www.w3.org/2005/Atom" xmlns:arxiv="http://arxiv.org/schemas/atom"
      xmlns:opensearch="http://a9.com/-/spec/opensearch/1.1/">
  <title type="html">ArXiv Query: id_list=2304.01234</title>
  <id>http://arxiv.org/api/q1</id>
  <updated>2023-04-05T00:00:00-04:00</updated>
  <opensearch:totalResults>1</opensearch:totalResults>
"""

ENTRY = b"""  <entry>
    <id>http://arxiv.org/abs/2304.01234v3</id>
    <updated>2023-06-01T09:30:00Z</updated>
    <published>2023-04-03T17:00:12Z</published>
    <title>Sparse   Mixtures of
      Tiny Experts</title>
    <summary>We study &amp; compare
      routing   schemes.</summary>
    <author><name>Mira Okafor</name><arxiv:affiliation>Lakeside Institute</arxiv:affiliation></author>
    <author><name>Lindqvist, Per and Ana Ruiz</name></author>
    <arxiv:doi>10.5555/SPARSE.2023</arxiv:doi>
    <link href="http://arxiv.org/abs/2304.01234v3" rel="alternate" type="text/html"/>
    <arxiv:primary_category term="cs.LG" scheme="http://arxiv.org/schemas/atom"/>
  </entry>
"""


def feed(body):
    return FEED_START + body + b"</feed>\n"


SEEDS = {
    "entry": feed(ENTRY),
    "bare-entry": b"<feed><entry><id>http://arxiv.org/abs/hep-th/9901001v1</id><title>T</title></entry></feed>",
    "error-entry": feed(b"<entry><id>http://arxiv.org/api/errors#incorrect_id_format_for_12</id>"
                        b"<title>Error</title><summary>incorrect id format for 12</summary></entry>"),
    "no-entry": feed(b""),
    "two-entries": feed(ENTRY + b"<entry><id>http://arxiv.org/abs/2</id><title>Second</title></entry>"),
    "feed-author": feed(b"<author><name>Feed Owner</name></author>" + ENTRY),
    "prefixed-doi": b'<feed xmlns="http://www.w3.org/2005/Atom"><entry><id>x</id>'
                    b'<a:doi xmlns:a="http://arxiv.org/schemas/atom"> 10.1/y </a:doi>'
                    b"<published>1999</published><author><name>\xc3\x89mile Zola</name><id>author-id</id></author>"
                    b"</entry></feed>",
    "cdata-and-entities": b"<feed><entry><id>http://arxiv.org/abs/3</id><title><![CDATA[Hidden]]>Shown &#x2603; &lt;b&gt;</title>"
                          b"<summary>\t\r\n</summary></entry></feed>",
    "cut-off": feed(ENTRY)[:700],
    "after-entry-garbage": b"<feed><entry><id>http://arxiv.org/abs/4</id></entry><entry><id>",
    "doctype": b'<?xml version="1.0"?><!DOCTYPE feed [<!ENTITY a "aaaa">]><feed><entry><id>&a;</id></entry></feed>',
    "latin1": b'<?xml version="1.0" encoding="ISO-8859-1"?><feed><entry><id>5</id><title>Caf\xe9</title></entry></feed>',
}

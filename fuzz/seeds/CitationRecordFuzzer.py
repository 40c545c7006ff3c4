# Stored citation and extraction records; the first byte picks the record (its value modulo 5).
CITATION = b"\x00"
EXTRACTED_CITATION = b"\x01"
EXTRACTED_METADATA = b"\x02"
DOCUMENT_DESCRIPTOR = b"\x03"
INVENTORY_SNAPSHOT = b"\x04"

descriptor = (b'{"id":"00000000-0000-4000-8000-00000000000A","relativePath":"a/doc.txt",'
              b'"contentType":"public.plain-text","category":"text","byteCount":12,'
              b'"sha256":"' + b"a" * 64 + b'"}')
SEEDS = {
    "citation": CITATION + '{"type":"article","title":"Étude des choses","authors":[{"family":"Lovelace","given":"Ada"},'
    '{"family":"Chen"}],"year":2019,"containerTitle":"Journal","publisher":"Press","doi":"10.1000/xyz",'
    '"isbn":"9780262033848","url":"https://example.org/a","abstract":"Text.","citationKey":"lovelace2019"}'.encode(),
    "citation-minimal": b"\x05" + b'{"type":"misc","title":null,"authors":[],"year":-12.0,"citationKey":"","extra":1}',
    "citation-duplicate-key": CITATION + b'{"type":"a","type":"b","authors":[],"citationKey":"k"}',
    "extracted-citation": EXTRACTED_CITATION + b'{"title":"A Study","authors":["Jane A. Smith","Bo Chen"],'
    b'"year":2020,"doi":"10.1000/xyz","venue":"Conference"}',
    "extracted-citation-nulls": b"\x06" + b'{"title":null,"authors":[],"year":1e3,"doi":null}',
    "extracted-metadata": EXTRACTED_METADATA + b'{"evidence":[{"field":"title","value":"A Study","source":"htmlMeta",'
    b'"detail":"citation_title","confidence":0.85},{"field":"doi","value":"10.1000/xyz",'
    b'"source":"identifierParse","confidence":1}],"fullText":"A Study\\nby Ann \\u00e9"}',
    "extracted-metadata-bad-source": b"\x07" + b'{"evidence":[{"field":"keyword","value":"","source":"nowhere",'
    b'"detail":null,"confidence":-1e308}],"fullText":null}',
    "document-descriptor": DOCUMENT_DESCRIPTOR + descriptor,
    "document-descriptor-bad-category": b"\x08" + descriptor.replace(b'"text"', b'"spreadsheet"'),
    "inventory-snapshot": INVENTORY_SNAPSHOT + b'{"documents":[' + descriptor + b"," + descriptor.replace(b"0A", b"0b")
    + b'],"exactDuplicateGroups":[{"id":"' + b"a" * 64 + b'","memberIDs":["00000000-0000-4000-8000-00000000000A",'
    b'"00000000-0000-4000-8000-00000000000B"]}]}',
    "inventory-snapshot-empty": b"\x09" + b'{"documents":[],"exactDuplicateGroups":[]}',
}

# The XML parts of Word (.docx, first byte even) and OpenDocument (.odt, first byte odd) files:
# the body part, then after a NUL byte the metadata part.
word_namespaces = (
    'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" '
    'xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006"'
)


def word_document(body):
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document ' + word_namespaces
            + "><w:body>" + body + "</w:body></w:document>").encode()


def core_properties(properties):
    return ('<?xml version="1.0" encoding="UTF-8"?><cp:coreProperties '
            'xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" '
            'xmlns:dc="http://purl.org/dc/elements/1.1/">' + properties + "</cp:coreProperties>").encode()


def content(text):
    return ('<?xml version="1.0" encoding="UTF-8"?><office:document-content '
            'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
            'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
            'xmlns:dc="http://purl.org/dc/elements/1.1/"><office:body><office:text>' + text
            + "</office:text></office:body></office:document-content>").encode()


def meta(properties):
    return ('<?xml version="1.0" encoding="UTF-8"?><office:document-meta '
            'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
            'xmlns:meta="urn:oasis:names:tc:opendocument:xmlns:meta:1.0" '
            'xmlns:dc="http://purl.org/dc/elements/1.1/"><office:meta>' + properties
            + "</office:meta></office:document-meta>").encode()


DOCX = b"\x00"
ODT = b"\x01"
word_body = word_document(
    '<w:p><w:pPr><w:tabs><w:tab w:val="left" w:pos="720"/></w:tabs></w:pPr>'
    '<w:r><w:rPr><w:b/></w:rPr><w:t xml:space="preserve">Hello </w:t><w:tab/><w:t>b</w:t><w:br/><w:cr/>'
    "<w:noBreakHyphen/></w:r></w:p>"
    "<w:p><w:del><w:r><w:delText>gone</w:delText></w:r></w:del><w:r><w:instrText> HYPERLINK </w:instrText></w:r>"
    "<mc:AlternateContent><mc:Choice><w:r><w:t>new</w:t></w:r></mc:Choice>"
    "<mc:Fallback><w:r><w:t>old</w:t></w:r></mc:Fallback></mc:AlternateContent>"
    "<w:r><w:t>&lt;caf&#233;&amp;&#x1F600;<![CDATA[<raw>]]></w:t></w:r></w:p>")
odt_body = content(
    "<text:tracked-changes><text:changed-region><text:deletion><text:p>gone</text:p></text:deletion>"
    "</text:changed-region></text:tracked-changes>"
    '<text:h>Title</text:h>\n  <text:p><text:span>a</text:span><text:s text:c="3"/>b<text:s/>c<text:tab/>d'
    '<text:line-break/>e<text:s text:c="x"/><office:annotation><dc:creator>R</dc:creator><text:p>note</text:p>'
    "</office:annotation></text:p><text:list><text:list-item><text:p>one</text:p></text:list-item></text:list>")
SEEDS = {
    "docx": DOCX + word_body + b"\x00"
    + core_properties("<dc:title>A Study</dc:title><dc:creator>Ada Lovelace</dc:creator>"),
    "docx-strict-no-properties": b"\x02" + word_body.replace(
        b"http://schemas.openxmlformats.org/wordprocessingml/2006/main",
        b"http://purl.oclc.org/ooxml/wordprocessingml/main"),
    "docx-empty-title": DOCX + word_document("") + b"\x00" + core_properties("<dc:title/>"),
    "docx-doctype": DOCX + b'<?xml version="1.0"?><!DOCTYPE w:document [<!ENTITY a "aa">]><w:document/>',
    "odt": ODT + odt_body + b"\x00"
    + meta("<dc:title>A Study</dc:title><meta:initial-creator>Ada</meta:initial-creator><dc:creator>Bob</dc:creator>"),
    "odt-creator": b"\x03" + content('<text:p>a<text:s text:c="18446744073709551615"/></text:p>') + b"\x00"
    + meta("<dc:creator>Bob</dc:creator>"),
    "odt-no-meta-element": ODT + content("") + b"\x00" + b"<office:document-meta/>",
    "odt-broken-meta": ODT + odt_body + b"\x00" + meta("<dc:title>open"),
}

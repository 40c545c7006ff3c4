# Whole office files: .docx and .odt archives (stored and deflated members) and an RTF file.
import io
import zipfile

WORD = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
content_types = (
    '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
    '<Default Extension="xml" ContentType="application/xml"/></Types>')
word_document = (
    '<?xml version="1.0" encoding="UTF-8"?><w:document xmlns:w="' + WORD + '"><w:body>'
    "<w:p><w:r><w:t>A Study of Things</w:t></w:r></w:p>"
    "<w:p><w:r><w:t>doi:10.1000/xyz123</w:t><w:tab/><w:t>PMID: 12345678</w:t></w:r></w:p></w:body></w:document>")
core_properties = (
    '<?xml version="1.0" encoding="UTF-8"?><cp:coreProperties '
    'xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" '
    'xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title>A Study</dc:title><dc:creator>Ada Lovelace</dc:creator>'
    "</cp:coreProperties>")
odt_content = (
    '<?xml version="1.0" encoding="UTF-8"?><office:document-content '
    'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
    'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"><office:body><office:text>'
    '<text:h>Title</text:h><text:p>Body<text:s text:c="2"/>ISBN 978-0-262-03384-8</text:p>'
    "</office:text></office:body></office:document-content>")
odt_meta = (
    '<?xml version="1.0" encoding="UTF-8"?><office:document-meta '
    'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
    'xmlns:meta="urn:oasis:names:tc:opendocument:xmlns:meta:1.0" '
    'xmlns:dc="http://purl.org/dc/elements/1.1/"><office:meta><dc:title>A Study</dc:title>'
    "<meta:initial-creator>Ada</meta:initial-creator></office:meta></office:document-meta>")


def archive(members, compression):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as zip_file:
        for name, text in members:
            # The OpenDocument type member is stored, as the format asks.
            method = zipfile.ZIP_STORED if name == "mimetype" else compression
            info = zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0))
            info.compress_type = method
            zip_file.writestr(info, text)
    return buffer.getvalue()


SEEDS = {
    "docx-deflated": archive([("[Content_Types].xml", content_types), ("word/document.xml", word_document),
                              ("docProps/core.xml", core_properties)], zipfile.ZIP_DEFLATED),
    "docx-stored-no-properties": archive([("word/document.xml", word_document)], zipfile.ZIP_STORED),
    "odt-deflated": archive([("mimetype", "application/vnd.oasis.opendocument.text"), ("content.xml", odt_content),
                             ("meta.xml", odt_meta)], zipfile.ZIP_DEFLATED),
    "odt-stored-no-meta": archive([("mimetype", "application/vnd.oasis.opendocument.text"),
                                   ("content.xml", odt_content)], zipfile.ZIP_STORED),
    "spreadsheet": archive([("mimetype", "application/vnd.oasis.opendocument.spreadsheet"), ("content.xml", "<x/>")],
                           zipfile.ZIP_STORED),
    "docx-empty": archive([("word/document.xml", '<w:document xmlns:w="' + WORD + '"><w:body/></w:document>')],
                          zipfile.ZIP_DEFLATED),
    "rtf": rb"{\rtf1\ansi{\info{\title My Title}{\author Ada Lovelace}}Hello \'e9 doi:10.1000/abc\par}",
    "word-97": b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1" + b"\x00" * 56,
}

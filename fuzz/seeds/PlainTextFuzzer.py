# Text, Markdown and LaTeX files in the encodings the reader tells apart.
markdown = "# A Study of Things #\n\nBy Ann Lee.\n\ndoi:10.1000/xyz123 PMID: 12345678\n"
latex = "\\documentclass{article}\n\\title{On Things}\n\\author{Ann Lee \\and Bo Chen}\n\\begin{document}\\maketitle\narXiv:2101.00001v2\n\\end{document}\n"
SEEDS = {
    "markdown": markdown.encode(),
    "markdown-spaces": b"   #    Heading with spaces     ###   \n\n#Not a heading\n",
    "latex": latex.encode(),
    "latex-empty-title": b"\\title{}\n\\author {  }\nISBN 978-0-262-03384-8\n",
    "utf8-bom": b"\xef\xbb\xbf# T\xc3\xadtulo\n\xff bad byte\n",
    "utf16le-bom": b"\xff\xfe" + markdown.encode("utf-16-le"),
    "utf16be-bom": b"\xfe\xff" + latex.encode("utf-16-be"),
    "utf32le-bom": b"\xff\xfe\x00\x00" + "# Titel \U0001F600\n".encode("utf-32-le"),
    "utf32be-bom": b"\x00\x00\xfe\xff" + "# Titel\n".encode("utf-32-be"),
    "windows-1252": "# \u201cQuoted\u201d caf\u00e9 \u2014 dash\n".encode("cp1252"),
    "latin1": b"# Caf\xe9 \x81\x8d\n",
    "mac-roman": "# Caf\u00e9 \u2202\n".encode("mac_roman") + b"\x81",
    "blank": b" \t\r\n\n",
}

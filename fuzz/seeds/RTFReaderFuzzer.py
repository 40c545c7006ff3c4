# Rich-text documents: an information group, code pages, Unicode escapes and skipped groups.
SEEDS = {
    "information": rb"{\rtf1\ansi\deff0{\fonttbl{\f0\froman Times New Roman;}}{\colortbl;\red0\green0\blue0;}"
    rb"{\info{\title My Title}{\author Ada Lovelace}{\creatim\yr2020\mo1}}\f0\fs24 Hello world.\par}",
    "code-pages": rb"{\rtf1\ansi\ansicpg1251 \'cf\'f0\'e8{\ansicpg932 \'93\'fa\'96\'7b}\ansicpg4242 \'e9}",
    "other-code-pages": rb"{\rtf1\ansi\ansicpg65001 \'c3\'a9\'e2\'82{\ansicpg1200 \'e9\'00\'3d}"
    rb"{\ansicpg57002 \'a4\'e8\'e8\'e9}{\ansicpg65000 +AGEAYg-}{\ansicpg54936 \'81\'30\'81\'30}\ansicpg-1 \'ff}",
    "mac": rb"{\rtf1\mac caf\'8e \pc \'82 \pca \'82}",
    "unicode": rb"{\rtf1\ansi\uc1 \u8220?quoted\u8221?\uc2\u26085\'93\'fa!{\uc3\u233 a}bc\uc0\u233 x}",
    "surrogates": rb"{\rtf1\u-10179?\u-8704?\u-10179?x\u-8704?\u-70000?\u99999999999999999999?}",
    "info-escapes": rb"{\rtf1{\info{\title Caf\'e9 \u8212? \u-10179?\u-8704?}{\author}}}",
    "destinations": rb'{\rtf1{\*\generator Writer;}{\*\unknown x}{\field{\*\fldinst HYPERLINK "http://x"}{\fldrslt link}}'
    rb"{\header h}{\footer f}Text}",
    "binary": b"{\\rtf1 a{\\pict\\bin3 {}}}b\\bin-5 c\\bin99999}",
    "symbols": rb"{\rtf1 a\{b\}c\\d\~e\-f\_g\tab\line\emdash\endash\bullet\lquote\rquote\ldblquote\rdblquote\zwj\zwnj}",
    "line-breaks": b"{\\rtf1 a\nb\r\nc\\\nd\\\re\t\x01}",
    "cut": b"{\\rtf1{{{ a\\'4",
    "after-document": rb"{\rtf1 abc}def{\rtf1 ghi}",
}

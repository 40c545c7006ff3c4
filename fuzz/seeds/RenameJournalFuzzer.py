# Undo journals of rename runs, as stored: compact JSON with every "/" escaped.
entry = (b'{"itemID":"00000000-0000-4000-8000-00000000000A","sourceRootIndex":%d,'
         b'"oldRelativePath":"a\\/paper.pdf","newRelativePath":"a\\/Lee \\u2013 2019.pdf"}')
SEEDS = {
    "journal": b'{"entries":[' + b",".join(entry % root for root in (0, 2, 0, 1)) + b'],"date":600000000.5}',
    "empty": b'{"entries":[],"date":0}',
    "extreme-values": b'{"entries":[' + (entry % 2147483647) + b"," + (entry % -2147483648)
    + b'],"date":-63114076800,"other":null}',
    "out-of-range": b'{"entries":[' + (entry % 2147483648) + b'],"date":1e300}',
    "bad-id": b'{"entries":[{"itemID":"not-a-uuid","sourceRootIndex":0,"oldRelativePath":"a","newRelativePath":"b"}],'
    b'"date":1}',
}

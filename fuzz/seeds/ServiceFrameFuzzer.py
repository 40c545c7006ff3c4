# Frames on the service connection: u32 big-endian payload length, u8 kind, payload. Calls and
# replies start their payload with a u32 big-endian call number; progress carries a big-endian double.
import struct


def frame(kind, payload):
    return struct.pack(">IB", len(payload), kind) + payload


def call(kind, number, body=b""):
    return frame(kind, struct.pack(">I", number) + body)


DIAGNOSTIC, VERIFY_NO_NETWORK, VERIFY_LIFECYCLE, EXECUTE, CANCEL, REPLY, PROGRESS = range(1, 8)
request_id = b"6F9619FF-8B86-4011-B42D-00C04FC964FF"

SEEDS = {
    "calls": call(DIAGNOSTIC, 1) + call(VERIFY_NO_NETWORK, 2) + call(VERIFY_LIFECYCLE, 3),
    "execute-and-cancel": call(EXECUTE, 7, b'{"contractVersion":1}') + frame(CANCEL, request_id),
    "replies-and-progress": frame(PROGRESS, struct.pack(">d", 0.5)) + call(REPLY, 7, b'{"errorCode":"cancelled"}')
    + call(REPLY, 1, b""),
    "execute-over-the-limit": struct.pack(">IB", 34_000_005, EXECUTE) + struct.pack(">I", 9) + b"{}",
    "reply-over-the-limit": struct.pack(">IB", 12_000_005, REPLY) + b"\x00\x00\x00\x01",
    "unknown-kind": frame(8, b"\x00\x00\x00\x01"),
    "diagnostic-wrong-size": frame(DIAGNOSTIC, b"\x00\x00\x00\x01\x02"),
    "truncated": struct.pack(">IB", 20, EXECUTE) + b"\x00\x00\x00\x01{",
}

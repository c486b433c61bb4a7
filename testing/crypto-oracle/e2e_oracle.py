#!/usr/bin/env python3
"""Answers the encryption tests' questions with python3-cryptography and its own copy of the formats.

Reads one request per line from standard input, "operation hex hex ...", with "-" for an empty byte string,
and writes one line per request with the results in hex, or "error MESSAGE" when it throws. Everything the
encryption core derives is rebuilt here from the primitives and the labels below, so a change to a label or
a derivation on either side shows as a mismatch.
"""
import hashlib
import hmac
import json
import sys
import base64

from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.asymmetric.ed25519 import Ed25519PublicKey
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
from cryptography.hazmat.primitives.kdf.hkdf import HKDF

START_INFO = b"Velmorin E2E start v1"
RATCHET_INFO = b"Velmorin E2E ratchet v1"
MESSAGE_INFO = b"Velmorin E2E message v1"
BODY_AAD = b"Velmorin E2E body v1"
PREKEY_CONTEXT = b"Velmorin E2E prekey v1"
SAFETY_LABEL = b"Velmorin safety number v1\n"
CHUNK_LABEL = b"Velmorin history v1\n"
BACKUP_LABEL = b"Velmorin history backup v1"
ZERO_SALT = bytes(32)


def hkdf(secret, salt, info, length):
    return HKDF(algorithm=hashes.SHA256(), length=length, salt=salt, info=info).derive(secret)


def mac(key, message):
    return hmac.new(key, message, hashlib.sha256).digest()


def step(chain):
    return mac(chain, b"\x02"), mac(chain, b"\x01")


def key_nonce(message_key):
    out = hkdf(message_key, ZERO_SALT, MESSAGE_INFO, 44)
    return out[:32], out[32:]


def seal(plaintext, message_key, aad):
    key, nonce = key_nonce(message_key)
    return AESGCM(key).encrypt(nonce, plaintext, aad)


def open_sealed(sealed, message_key, aad):
    key, nonce = key_nonce(message_key)
    return AESGCM(key).decrypt(nonce, sealed, aad)


def parse_envelope(data):
    """The header bytes and fields of envelope data, read independently of the C++ parser."""
    assert data[0] == 1 and data[1] in (1, 2)
    at = 2
    fields = {}
    if data[1] & 1:
        fields["signedPrekey"] = int.from_bytes(data[at:at + 4], "big")
        fields["oneTimePrekey"] = int.from_bytes(data[at + 4:at + 8], "big")
        at += 8
        fields["signedCiphertext"] = data[at:at + 1120]
        at += 1120
        if fields["oneTimePrekey"] != 0:
            fields["oneTimeCiphertext"] = data[at:at + 1120]
            at += 1120
        fields["signature"] = data[at:at + 3373]
        at += 3373
    fields["n"] = int.from_bytes(data[at:at + 4], "big")
    fields["previous"] = int.from_bytes(data[at + 4:at + 8], "big")
    at += 8
    if data[1] & 2:
        fields["kem"] = data[at:at + 1120]
        at += 1120
    fields["ratchetKey"] = data[at:at + 1216]
    at += 1216
    return data[:at], data[at:], fields


def start_transcript(envelope, responder):
    _, _, f = parse_envelope(envelope)
    return (START_INFO + responder + f["signedPrekey"].to_bytes(4, "big") + f["oneTimePrekey"].to_bytes(4, "big")
            + f["signedCiphertext"] + f.get("oneTimeCiphertext", b"") + f["ratchetKey"])


def replay_start(secrets, initiator, responder, envelope):
    """Opens an envelope of a start chain from the start's secrets alone."""
    header, sealed, f = parse_envelope(envelope)
    chain = hkdf(secrets, ZERO_SALT, START_INFO + initiator + responder, 64)[32:]
    for _ in range(f["n"]):
        chain, _ = step(chain)
    _, message_key = step(chain)
    return open_sealed(sealed, message_key, initiator + responder + header)


def replay_turn(root, secret, associated, envelope):
    """Opens the first envelopes of a turn: the ratchet step from the root and the KEM secret, then the chain."""
    header, sealed, f = parse_envelope(envelope)
    assert "kem" in f, "a turn's envelope carries its KEM ciphertext"
    chain = hkdf(secret, root, RATCHET_INFO, 64)[32:]
    for _ in range(f["n"]):
        chain, _ = step(chain)
    _, message_key = step(chain)
    return open_sealed(sealed, message_key, associated + header)


def chunk_record_keys(text, chunk_id, key):
    """Each record of an opened chunk as its keys in the stored order, so the test checks the names
    against python's reading of the JSON rather than the C++ decoder's."""
    records = json.loads(chunk_open(text, chunk_id, key))
    assert isinstance(records, list)
    return [",".join(record.keys()).encode() for record in records]


def body_open(body, content_key, commitment):
    plaintext = AESGCM(content_key).decrypt(bytes(12), body, BODY_AAD)
    franking_key, payload = plaintext[:32], plaintext[32:]
    if not hmac.compare_digest(mac(franking_key, payload), commitment):
        raise ValueError("commitment does not match")
    return franking_key, payload


def safety_half(account, *keys):
    data = SAFETY_LABEL + account + b"\n" + b"".join(sorted(keys))
    h = hashlib.sha256(data).digest()
    for _ in range(1023):
        h = hashlib.sha256(h + data).digest()
    return "".join("%05d" % (int.from_bytes(h[5 * i:5 * i + 5], "big") % 100000) for i in range(6)).encode()


def chunk_open(text, chunk_id, key):
    box = base64.b64decode(text, validate=True)
    return AESGCM(key).decrypt(box[:12], box[12:], CHUNK_LABEL + chunk_id)


def unwrap(text, entropy):
    box = base64.b64decode(text, validate=True)
    phrase_key = hkdf(entropy, BACKUP_LABEL, b"", 32)
    return AESGCM(phrase_key).decrypt(box[:12], box[12:], BACKUP_LABEL)


def ed25519_half_verify(identity, message, signature):
    try:
        Ed25519PublicKey.from_public_bytes(identity[:32]).verify(signature[:64], message)
        return b"\x01"
    except Exception:
        return b"\x00"


OPERATIONS = {
    "labels": lambda: [START_INFO, RATCHET_INFO, MESSAGE_INFO, BODY_AAD, PREKEY_CONTEXT, SAFETY_LABEL, CHUNK_LABEL,
                       BACKUP_LABEL],
    "start-keys": lambda s, i, r: [hkdf(s, ZERO_SALT, START_INFO + i + r, 64)[:32],
                                   hkdf(s, ZERO_SALT, START_INFO + i + r, 64)[32:]],
    "ratchet": lambda root, secret: [hkdf(secret, root, RATCHET_INFO, 64)[:32], hkdf(secret, root, RATCHET_INFO, 64)[32:]],
    "step": lambda chain: list(step(chain)),
    "key-nonce": lambda mk: list(key_nonce(mk)),
    "seal": lambda pt, mk, aad: [seal(pt, mk, aad)],
    "open": lambda sealed, mk, aad: [open_sealed(sealed, mk, aad)],
    "chain-id": lambda data: [hashlib.sha256(data).digest()[:16]],
    "commitment": lambda payload, key: [mac(key, payload)],
    "body-open": lambda body, key, commitment: list(body_open(body, key, commitment)),
    "prekey-message": lambda prekey_id, key: [PREKEY_CONTEXT + prekey_id + key],
    "start-transcript": lambda envelope, responder: [start_transcript(envelope, responder)],
    "replay-start": lambda secrets, i, r, envelope: [replay_start(secrets, i, r, envelope)],
    "ed25519-half-verify": lambda identity, message, signature: [ed25519_half_verify(identity, message, signature)],
    "safety-half": lambda account, *keys: [safety_half(account, *keys)],
    "chunk-open": lambda text, chunk_id, key: [chunk_open(text, chunk_id, key)],
    "chunk-record-keys": chunk_record_keys,
    "replay-turn": lambda root, secret, associated, envelope: [replay_turn(root, secret, associated, envelope)],
    "unwrap": lambda text, entropy: [unwrap(text, entropy)],
    "key-id": lambda key: [hashlib.sha256(key).hexdigest()[:16].encode()],
}


def from_hex(text):
    return b"" if text == "-" else bytes.fromhex(text)


def to_hex(data):
    return "-" if len(data) == 0 else data.hex()


def main():
    out = []
    for line in sys.stdin.read().split("\n"):
        if not line:
            continue
        name, *args = line.split(" ")
        try:
            out.append(" ".join(to_hex(result) for result in OPERATIONS[name](*map(from_hex, args))))
        except Exception as error:  # the caller reads the refusal as an answer
            out.append("error " + " ".join(f"{type(error).__name__} {error}".split()))
    sys.stdout.write("".join(answer + "\n" for answer in out))


if __name__ == "__main__":
    main()

// Answers the crypto tests' questions with an independent implementation.
// Reads one request per line from standard input, "operation hex hex ...", with "-" for an empty byte
// string, and writes one line per request with the results in hex, or "error MESSAGE" when it throws.
import { ml_kem768 } from '@noble/post-quantum/ml-kem.js';
import { ml_dsa65 } from '@noble/post-quantum/ml-dsa.js';
import { ml_kem768_x25519 } from '@noble/post-quantum/hybrid.js';
import { entropyToMnemonic, mnemonicToEntropy } from '@scure/bip39';
import { wordlist as english } from '@scure/bip39/wordlists/english.js';
import { readFileSync } from 'node:fs';

const fromHex = (text) => (text === '-' ? new Uint8Array(0) : Uint8Array.from(Buffer.from(text, 'hex')));
const toHex = (bytes) => (bytes.length === 0 ? '-' : Buffer.from(bytes).toString('hex'));

const operations = {
  'kem-keygen': (seed) => { const k = ml_kem768.keygen(seed); return [k.publicKey, k.secretKey]; },
  'kem-encaps': (pk, m) => { const e = ml_kem768.encapsulate(pk, m); return [e.cipherText, e.sharedSecret]; },
  'kem-decaps': (ct, sk) => [ml_kem768.decapsulate(ct, sk)],
  'dsa-keygen': (seed) => { const k = ml_dsa65.keygen(seed); return [k.publicKey, k.secretKey]; },
  // rnd "-" signs deterministically; otherwise it is the 32 bytes of randomness.
  'dsa-sign': (sk, msg, context, rnd) =>
    [ml_dsa65.sign(msg, sk, { context, extraEntropy: rnd.length === 0 ? false : rnd })],
  'dsa-verify': (pk, msg, context, sig) => [Uint8Array.of(ml_dsa65.verify(sig, msg, pk, { context }) ? 1 : 0)],
  'xwing-keygen': (seed) => { const k = ml_kem768_x25519.keygen(seed); return [k.publicKey, k.secretKey]; },
  'xwing-encaps': (pk, eseed) => {
    const e = ml_kem768_x25519.encapsulate(pk, eseed);
    return [e.cipherText, e.sharedSecret];
  },
  'xwing-decaps': (ct, sk) => [ml_kem768_x25519.decapsulate(ct, sk)],
  // Backup phrases travel as their UTF-8 bytes.
  'bip39-phrase': (entropy) => [new TextEncoder().encode(entropyToMnemonic(entropy, english))],
  'bip39-entropy': (phrase) => [mnemonicToEntropy(new TextDecoder().decode(phrase), english)],
};

const lines = readFileSync(0, 'utf8').split('\n').filter((line) => line.length > 0);
const answers = lines.map((line) => {
  const [name, ...args] = line.split(' ');
  try {
    const operation = operations[name];
    if (!operation) throw new Error(`unknown operation ${name}`);
    return operation(...args.map(fromHex)).map(toHex).join(' ');
  } catch (error) {
    return `error ${String(error.message).replace(/\s+/g, ' ')}`;
  }
});
process.stdout.write(answers.map((answer) => answer + '\n').join(''));

// Times the independent implementation on the operations bench/pq_bench measures, in microseconds.
import { ml_kem768 } from '@noble/post-quantum/ml-kem.js';
import { ml_dsa65 } from '@noble/post-quantum/ml-dsa.js';
import { ml_kem768_x25519 } from '@noble/post-quantum/hybrid.js';
import { randomBytes } from 'node:crypto';

const time = (name, run) => {
  for (let i = 0; i < 20; i++) run();
  let count = 0;
  const start = process.hrtime.bigint();
  let elapsed = 0n;
  while (elapsed < 1_000_000_000n) {
    run();
    count++;
    elapsed = process.hrtime.bigint() - start;
  }
  console.log(`${name.padEnd(22)} ${(Number(elapsed) / 1000 / count).toFixed(1)} us`);
};

const message = randomBytes(64);
// Signing cycles through many messages: its time depends on how often a message is retried.
const messages = Array.from({ length: 256 }, () => randomBytes(64));
let next = 0;
const kem = ml_kem768.keygen(randomBytes(64));
const kemSealed = ml_kem768.encapsulate(kem.publicKey);
time('MlKem768KeyGen', () => ml_kem768.keygen(randomBytes(64)));
time('MlKem768Encapsulate', () => ml_kem768.encapsulate(kem.publicKey, randomBytes(32)));
time('MlKem768Decapsulate', () => ml_kem768.decapsulate(kemSealed.cipherText, kem.secretKey));

const dsa = ml_dsa65.keygen(randomBytes(32));
const signature = ml_dsa65.sign(message, dsa.secretKey);
time('MlDsa65KeyGen', () => ml_dsa65.keygen(randomBytes(32)));
time('MlDsa65Sign', () => ml_dsa65.sign(messages[next++ % messages.length], dsa.secretKey, { extraEntropy: false }));
time('MlDsa65Verify', () => ml_dsa65.verify(signature, message, dsa.publicKey));

const xwing = ml_kem768_x25519.keygen(randomBytes(32));
const xwingSealed = ml_kem768_x25519.encapsulate(xwing.publicKey);
time('XWingKeyGen', () => ml_kem768_x25519.keygen(randomBytes(32)));
time('XWingEncapsulate', () => ml_kem768_x25519.encapsulate(xwing.publicKey));
time('XWingDecapsulate', () => ml_kem768_x25519.decapsulate(xwingSealed.cipherText, xwing.secretKey));

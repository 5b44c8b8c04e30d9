// SPDX-License-Identifier: MIT
// Reads rMQR symbols with zxing-cpp's WebAssembly build (the npm package zxing-wasm), the reader
// of the rMQR tests: Debian 12's zxing-cpp 1.4 has none.
//
//   node zxing_wasm_read.cjs FOLDER PICTURE...
//
// FOLDER holds node_modules/zxing-wasm (scripts/setup installs it in .cache/zxing-wasm); the
// .wasm file is loaded from there, so nothing is fetched. For each picture file (PNG, BMP, PGM)
// one line: "FORMAT VERSION LEVEL HEX" for the first symbol found (HEX its bytes), or "none".
'use strict';
const fs = require('fs');
const path = require('path');

async function main() {
  const [folder, ...pictures] = process.argv.slice(2);
  const home = path.resolve(folder, 'node_modules', 'zxing-wasm');
  const reader = require(path.join(home, 'dist', 'cjs', 'reader', 'index.js'));
  const wasmBinary = fs.readFileSync(path.join(home, 'dist', 'reader', 'zxing_reader.wasm'));
  await reader.prepareZXingModule({overrides: {wasmBinary}, fireImmediately: true});
  for (const picture of pictures) {
    const results = await reader.readBarcodes(new Uint8Array(fs.readFileSync(picture)), {
      formats: ['rMQRCode', 'QRCode', 'MicroQRCode'],
      tryHarder: true,
    });
    const found = results.find((r) => r.isValid);
    if (found === undefined) {
      console.log('none');
    } else {
      const hex = Buffer.from(found.bytes).toString('hex') || '-';
      console.log(`${found.format} ${found.version || '-'} ${found.ecLevel || '-'} ${hex}`);
    }
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});

// Rewrites a PSD as a large document (PSB) with the ag-psd library, so that the
// reader is checked against a writer of that format other than ImageMagick:
//   node make_psb.js <source.psd> <target.psb> [zip]
// (NODE_PATH must name the node_modules folder holding ag-psd; see make_fixtures.sh.)
const fs = require('fs');
const { readPsd, writePsd, initializeCanvas } = require('ag-psd');

// Layers are read and written as plain pixel arrays; no canvas is needed.
initializeCanvas(() => { throw new Error('no canvas in node'); },
                 (width, height) => ({ width, height, data: new Uint8ClampedArray(width * height * 4) }));

const [source, target, compression] = process.argv.slice(2);
const psd = readPsd(fs.readFileSync(source), { useImageData: true, skipThumbnail: true });
fs.writeFileSync(target, Buffer.from(writePsd(psd, { psb: true, compress: compression === 'zip' })));

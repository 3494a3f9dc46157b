// An input far larger than the module's memory stops with the engine's own
// message (or runs as the same input without the excess), never with an
// internal error: the module copies only the bytes the engine reads.
//   node web/test/large-input.js <wasm build dir>/web/torva.js <examples dir>
'use strict';
const fs = require('fs');
const path = require('path');
const TorvaModule = require(path.resolve(process.argv[2]));
const example = path.join(process.argv[3], 'steel_pipe_english');
const SIZE = 900 * 1024 * 1024;  // three copies of it do not fit in 2 GB of WebAssembly memory

function text(u8) { return new TextDecoder().decode(u8); }
function fail(why) { console.error('large input: ' + why); process.exit(1); }

TorvaModule().then(function (m) {
  const input = fs.readFileSync(path.join(example, 'job.in'));
  const cpt = fs.readFileSync(path.join(example, 'job.cpt'));
  const small = m.analyse(input, cpt, 'job.in', 'job.cpt');
  if (small.resultCode !== 0) fail('the example itself stops');

  // One endless line: the engine's line bound, named in its message.
  const endless = new Uint8Array(SIZE).fill(0x31);
  let r = m.analyse(endless, cpt, 'job.in', 'job.cpt');
  let doc = JSON.parse(text(r.json));
  if (r.resultCode !== 1 || !/job\.in, line 1: the line is longer than 65536 characters/.test(doc.stop_message))
    fail('endless line: ' + r.resultCode + ' ' + doc.stop_message);

  // The example with a tail of blank lines the engine never reaches: the same analysis.
  const padded = new Uint8Array(SIZE).fill(0x0a);
  padded.set(input, 0);
  r = m.analyse(padded, cpt, 'job.in', 'job.cpt');
  doc = JSON.parse(text(r.json));
  const noDate = function (s) { return text(s).split('\n').filter(function (l) { return !/\d\d:\d\d:\d\d/.test(l); }).join('\n'); };
  if (r.resultCode !== 0 || noDate(r.report) !== noDate(small.report) || text(r.plot) !== text(small.plot))
    fail('padded example: ' + r.resultCode + ' ' + doc.stop_message);
  console.log('large input: ok');
}).catch(function (e) { fail(String(e)); });

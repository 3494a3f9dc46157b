// The WebAssembly module against the command on the CPT data file: no file
// gives an empty table, while a file given empty is refused with the command's
// own message.
//
//   node web/test/module-test.js <torva.js> <job.in> <message of the command for an empty CPT file>
'use strict';
const fs = require('fs');
const path = require('path');
const [moduleFile, inputFile, expected] = process.argv.slice(2);
const TorvaModule = require(path.resolve(moduleFile));
const text = (u8) => Buffer.from(u8).toString('latin1');
TorvaModule().then((engine) => {
  const input = new Uint8Array(fs.readFileSync(inputFile));
  const problems = [];
  const none = engine.analyse(input, null, 'job.in', 'job.cpt');
  if (none.resultCode !== 0) problems.push('no CPT data file: result ' + none.resultCode + ', ' + text(none.report).slice(-300));
  const empty = engine.analyse(input, new Uint8Array(0), 'job.in', 'job.cpt');
  if (empty.resultCode !== 1) problems.push('an empty CPT data file: result ' + empty.resultCode + ', not 1');
  const doc = JSON.parse(text(empty.json));
  if (doc.stop_message !== expected)
    problems.push('an empty CPT data file: message "' + doc.stop_message + '", the command says "' + expected + '"');
  for (const p of problems) console.log('FAIL ' + p);
  console.log(problems.length ? 'module test FAILED' : 'module test passed: an empty CPT data file is refused as the command refuses it');
  process.exit(problems.length ? 1 : 0);
});

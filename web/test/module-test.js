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
  // A static load test beside the run, as torva run --load-test: its five
  // interpretations and a prediction per method in the results; a bad test
  // is said among the run's messages.
  const testFile = path.join(path.dirname(inputFile), 'load_test.csv');
  if (fs.existsSync(testFile)) {
    engine.setLoadTest(new Uint8Array(fs.readFileSync(testFile)), 'load_test.csv');
    const withTest = JSON.parse(text(engine.analyse(input, null, 'job.in', 'job.cpt').json));
    const lt = withTest.load_test;
    if (!lt || lt.interpretations.length !== 5 || lt.predictions.length !== withTest.methods.length)
      problems.push('the load test is not in the results: ' + JSON.stringify(lt).slice(0, 200));
    engine.setLoadTest('Load (kN),Head movement (mm)\n0,0\n100,1.0\n200,0.8\n', 'bad.csv');
    const bad = JSON.parse(text(engine.analyse(input, null, 'job.in', 'job.cpt').json));
    if (!bad.notes.some((n) => n.includes('bad.csv, line 4, column 5')))
      problems.push('a bad load test is not said among the messages');
    engine.setLoadTest(null);
  }
  for (const p of problems) console.log('FAIL ' + p);
  console.log(problems.length ? 'module test FAILED' : 'module test passed: an empty CPT data file is refused as the command refuses it; a load test is compared and a bad one said among the messages');
  process.exit(problems.length ? 1 : 0);
});

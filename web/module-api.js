// Appended to the generated module: Module.analyse(input, cpt, inputName,
// cptName, cptTest) runs one analysis. input and cpt are strings or Uint8Arrays
// (the bytes of the files; cpt may be empty or null, the engine's CPT table or
// a GEF, AGS4 or CSV sounding); cptTest picks one test of an AGS4 file holding
// several (LOCA_ID or LOCA_ID/SCPG_TESN). Returns
//   { resultCode, report, plot, json }  each output as a Uint8Array of bytes,
// so that downloads keep the engine's bytes exactly.
Module['analyse'] = function (input, cpt, inputName, cptName, cptTest) {
  function bytes(v) {
    if (v === null || v === undefined) return new Uint8Array(0);
    if (typeof v === 'string') return new TextEncoder().encode(v);
    return v instanceof Uint8Array ? v : new Uint8Array(v);
  }
  var blocks = [];
  function put(u8) {
    var p = _malloc(u8.length + 1);
    HEAPU8.set(u8, p);
    HEAPU8[p + u8.length] = 0;
    blocks.push(p);
    return p;
  }
  var a = bytes(input), b = bytes(cpt);
  try {
    var code = _torva_web_run(put(a), a.length, put(b), b.length,
                              put(bytes(inputName || 'input.in')), put(bytes(cptName || 'input.cpt')),
                              put(bytes(cptTest || '')));
    function out(i) {
      var p = _torva_web_output(i), n = _torva_web_output_size(i);
      return HEAPU8.slice(p, p + n);
    }
    return { resultCode: code, report: out(0), plot: out(1), json: out(2) };
  } finally {
    blocks.forEach(function (p) { _free(p); });
  }
};
Module['version'] = function () { return UTF8ToString(_torva_web_version()); };

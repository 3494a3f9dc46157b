// Appended to the generated module: Module.analyse(input, cpt, inputName,
// cptName, cptTest) runs one analysis. input and cpt are strings or Uint8Arrays
// (the bytes of the files; the engine's CPT table or a GEF, AGS4 or CSV
// sounding); cpt null or undefined: no CPT data file (an empty table), while
// an empty cpt is an empty file and is refused as the command refuses it.
// cptTest picks one test of an AGS4 file holding several (LOCA_ID or
// LOCA_ID/SCPG_TESN). Returns
//   { resultCode, report, plot, json }  each output as a Uint8Array of bytes,
// so that downloads keep the engine's bytes exactly. Only the bytes the engine
// can read (its read limit) are copied into the module's memory; when even
// that much memory cannot be had, the run stops with a message saying so.
Module['analyse'] = function (input, cpt, inputName, cptName, cptTest) {
  function bytes(v) {
    if (v === null || v === undefined) return new Uint8Array(0);
    if (typeof v === 'string') return new TextEncoder().encode(v);
    return v instanceof Uint8Array ? v : new Uint8Array(v);
  }
  var blocks = [];
  var limit = _torva_web_read_limit();
  function put(u8) {
    if (u8.length > limit) u8 = u8.subarray(0, limit);
    var p = _malloc(u8.length + 1);
    if (!p) throw new RangeError('torva: out of memory');
    HEAPU8.set(u8, p);
    HEAPU8[p + u8.length] = 0;
    blocks.push(p);
    return p;
  }
  var a = bytes(input), b = bytes(cpt);
  try {
    var pa, pb, pn, pc, pt;
    try {
      pa = put(a); pb = put(b);
      pn = put(bytes(inputName || 'input.in')); pc = put(bytes(cptName || 'input.cpt'));
      pt = put(bytes(cptTest || ''));
    } catch (e) {
      if (!(e instanceof RangeError)) throw e;
      var message = 'there is not enough memory in this page to analyse this input; its files may be too large';
      var doc = { format: 'torva-results', format_version: 1, result_code: 1, stop_message: message,
                  title: '', designer: '', job_number: '', units: {}, methods: [], load_settlement: [],
                  load_distribution: [], tip_curve: [], tz_curves: [], tz_listing: [], notes: [],
                  soil_layers: [] };
      return { resultCode: 1, report: bytes('torva: ' + message + '\n'), plot: new Uint8Array(0),
               json: bytes(JSON.stringify(doc)) };
    }
    var noCpt = cpt === null || cpt === undefined;
    var code = _torva_web_run(pa, Math.min(a.length, limit), pb, noCpt ? -1 : Math.min(b.length, limit), pn, pc, pt);
    function out(i) {
      var p = _torva_web_output(i), n = _torva_web_output_size(i);
      return HEAPU8.slice(p, p + n);
    }
    return { resultCode: code, report: out(0), plot: out(1), json: out(2) };
  } finally {
    blocks.forEach(function (p) { _free(p); });
  }
};
// Module.setDesign({ at: [penetrations], designLoad, safetyFactor, resistanceFactor })
// sets what the design summary of the following runs' results holds (the
// same inputs as torva run --at, --design-load, --safety-factor,
// --resistance-factor); missing or 0 leaves a part out.
Module['setDesign'] = function (d) {
  d = d || {};
  var at = (d.at || []).filter(function (z) { return typeof z === 'number' && isFinite(z) && z >= 0; });
  var p = at.length ? _malloc(8 * at.length) : 0;
  try {
    for (var i = 0; i < at.length; i++) HEAPF64[(p >> 3) + i] = at[i];
    _torva_web_set_design(+d.designLoad || 0, +d.safetyFactor || 0, +d.resistanceFactor || 0, p, at.length);
  } finally {
    if (p) _free(p);
  }
};
// Module.setSrd({ on, upperFactor, insideFactor, areaRatio }) adds the soil
// resistance to driving to the following runs' results (as torva run --srd,
// --srd-upper-factor, --srd-inside-factor, --cone-area-ratio); missing
// factors take their defaults.
Module['setSrd'] = function (o) {
  o = o || {};
  var num = function (v, dflt) { v = +v; return isFinite(v) && v > 0 ? v : dflt; };
  _torva_web_set_srd(o.on ? 1 : 0, num(o.upperFactor, 1.25), o.insideFactor === undefined ? 1 : +o.insideFactor,
                     o.areaRatio === undefined ? -1 : +o.areaRatio);
};
Module['version'] = function () { return UTF8ToString(_torva_web_version()); };

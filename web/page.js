// The analysis page: picks the input data file and CPT data file (picker, drag
// and drop or an example), runs the engine module in this browser, shows the
// results with the report script of the HTML report and offers the report,
// plot data file, JSON and CSV files for download. Nothing leaves the browser.
//
// index.html?selftest=<script> loads the named script (it sets
// window.TORVA_SELFTEST) and runs its cases through the page; the outcome is
// written as JSON into #selftest-result.
(function (global) {
  'use strict';

  var state = { input: null, inputName: '', cpt: null, cptName: '', outputs: null, doc: null, base: 'job' };
  var engine = null;
  var enginePromise = global.TorvaModule().then(function (m) { engine = m; return m; });

  function $(id) { return document.getElementById(id); }

  function hexBytes(hex) {
    var out = new Uint8Array(hex.length / 2);
    for (var i = 0; i < out.length; i++) out[i] = parseInt(hex.substr(2 * i, 2), 16);
    return out;
  }

  function text(bytes) { return new TextDecoder('utf-8').decode(bytes); }

  function setStatus(message, stopped) {
    var s = $('status');
    s.textContent = message;
    s.className = 'status' + (stopped ? ' stopped' : '');
  }

  function refreshChoice() {
    $('input-name').textContent = state.input ? state.inputName : 'none';
    $('cpt-name').textContent = state.cpt ? state.cptName : 'none (empty CPT table)';
    $('run').disabled = !(state.input && engine);
    $('to-form').disabled = !state.input;
  }

  function setInput(bytes, name) {
    state.input = bytes;
    state.inputName = name;
    state.base = name.replace(/\.[^.]*$/, '') || 'job';
    refreshChoice();
  }

  function setCpt(bytes, name) {
    state.cpt = bytes;
    state.cptName = bytes ? name : '';
    refreshChoice();
  }

  function readFile(file) {
    return new Promise(function (resolve, reject) {
      var r = new FileReader();
      r.onload = function () { resolve(new Uint8Array(r.result)); };
      r.onerror = function () { reject(r.error); };
      r.readAsArrayBuffer(file);
    });
  }

  // A sounding file, by its name or its first bytes: GEF opens with #GEFID,
  // AGS4 with a "GROUP" row.
  function isSounding(name, bytes) {
    if (/\.(gef|ags|csv)$/i.test(name)) return true;
    var head = text(bytes.subarray(0, 64)).replace(/^\ufeff/, '').replace(/^\s+/, '');
    return /^#GEFID/i.test(head) || /^"GROUP"/.test(head);
  }

  // A dropped or chosen file: .cpt files and soundings (GEF, AGS4, CSV) are
  // CPT data files, others input data files. Resolves once every file is read.
  function takeFiles(files, forceCpt) {
    state.loading = Promise.all(Array.prototype.map.call(files, function (f) {
      return readFile(f).then(function (bytes) {
        var cpt = forceCpt || /\.cpt$/i.test(f.name) || isSounding(f.name, bytes);
        if (cpt) setCpt(bytes, f.name); else setInput(bytes, f.name);
      }, function (e) { setStatus('Cannot read ' + f.name + ': ' + e, true); });
    }));
    return state.loading;
  }

  // ---- CSV files, with the columns and number format of the command's --csv ----------

  // The shortest text that reads back as the same double, as C++ to_chars
  // writes it: fixed or scientific notation, whichever is shorter (fixed on a tie).
  function num(v) {
    if (v === 0) return Object.is(v, -0) ? '-0' : '0';
    if (!isFinite(v)) return String(v);
    var sign = v < 0 ? '-' : '';
    var m = /^(\d)(?:\.(\d+))?e([+-]\d+)$/.exec(Math.abs(v).toExponential());
    var digits = m[1] + (m[2] || ''), exp = parseInt(m[3], 10), n = digits.length;
    var fixed;
    if (exp >= n - 1) fixed = digits + '0'.repeat(exp - n + 1);
    else if (exp >= 0) fixed = digits.slice(0, exp + 1) + '.' + digits.slice(exp + 1);
    else fixed = '0.' + '0'.repeat(-exp - 1) + digits;
    var e = Math.abs(exp);
    var sci = digits[0] + (n > 1 ? '.' + digits.slice(1) : '') + 'e' + (exp < 0 ? '-' : '+') + (e < 10 ? '0' : '') + e;
    return sign + (sci.length < fixed.length ? sci : fixed);
  }

  function csvFiles(doc) {
    var u = doc.units || {};
    function col(name, field) { return name + ' [' + (u[field] || '') + ']'; }
    var files = {};
    var lines = ['method,method_name,' + [col('penetration', 'penetration'), col('depth', 'depth'),
      col('skin_friction', 'skin_friction'), col('end_bearing_or_self_weight', 'end_bearing'), col('ultimate', 'ultimate'),
      col('unit_side_friction', 'unit_side_friction')].join(',') + ',plug_state,' + col('plug_length', 'plug_length')];
    (doc.methods || []).forEach(function (m) {
      m.rows.forEach(function (r) {
        lines.push([m.key, '"' + m.name + '"', num(r.penetration), num(r.depth), num(r.skin_friction), num(r.end_bearing),
                    num(r.ultimate), num(r.unit_side_friction), r.plug_state || '', num(r.plug_length)].join(','));
      });
    });
    files['capacity.csv'] = lines;
    // The pile driven to each row's penetration; empty cells where it has no value.
    lines = ['method,method_name,' + [col('penetration', 'penetration'), col('driven_skin_friction', 'driven_skin_friction'),
      col('driven_end_bearing_or_self_weight', 'driven_end_bearing'), col('driven_ultimate', 'driven_ultimate')].join(',') +
      ',driven_plug_state,' + col('driven_plug_length', 'driven_plug_length') + ',note'];
    (doc.methods || []).forEach(function (m) {
      (m.driven_capacity || []).forEach(function (d, i) {
        if (i >= m.rows.length) return;
        var values = d.driven_ultimate === null ? ['', '', '', '', '']
          : [num(d.driven_skin_friction), num(d.driven_end_bearing), num(d.driven_ultimate), d.driven_plug_state || '',
             num(d.driven_plug_length)];
        lines.push([m.key, '"' + m.name + '"', num(m.rows[i].penetration)].concat(values,
                   ['"' + String(d.note || '').replace(/"/g, "'") + '"']).join(','));
      });
    });
    files['driven_capacity.csv'] = lines;
    lines = [[col('top_load', 'top_load'), col('top_movement', 'top_movement'), col('tip_load', 'tip_load'),
              col('tip_movement', 'tip_movement')].join(',')];
    (doc.load_settlement || []).forEach(function (s) {
      lines.push([num(s.top_load), num(s.top_movement), num(s.tip_load), num(s.tip_movement)].join(','));
    });
    files['load_settlement.csv'] = lines;
    lines = [col('tip_movement', 'tip_movement') + ',segment,' + col('distance_from_head', 'distance') + ',' +
             col('axial_load', 'axial_load') + ',' + col('movement', 'movement')];
    (doc.load_distribution || []).forEach(function (l) {
      l.segments.forEach(function (s, k) {
        lines.push([num(l.tip_movement), k + 1, num(s.distance), num(s.axial_load), num(s.movement)].join(','));
      });
    });
    files['load_distribution.csv'] = lines;
    function curves(list) {
      var out = ['curve,' + col('depth', 'depth') + ',listed,point,' + col('load_transfer', 'load_transfer') + ',' +
                 col('movement', 'movement')];
      (list || []).forEach(function (c) {
        var listed = c.listed ? 1 : 0;
        if (!c.points.length) out.push(c.number + ',' + num(c.depth) + ',' + listed + ',,,');
        c.points.forEach(function (p, k) {
          out.push([c.number, num(c.depth), listed, k + 1, num(p.load_transfer), num(p.movement)].join(','));
        });
      });
      return out;
    }
    files['tz_curves.csv'] = curves(doc.tz_curves);
    lines = ['point,' + col('tip_load', 'tip_load') + ',' + col('tip_movement', 'tip_movement')];
    (doc.tip_curve || []).forEach(function (p, k) { lines.push([k + 1, num(p.tip_load), num(p.tip_movement)].join(',')); });
    files['tip_curve.csv'] = lines;
    files['tz_listing.csv'] = curves(doc.tz_listing);
    // The design summary, as the command writes it from the same document.
    var ds = doc.design_summary || {};
    var L = ' [' + (u.penetration || '') + ']', F = ' [' + (u.ultimate || '') + ']';
    var cell = function (v) { return v === null || v === undefined ? ',' : ',' + num(v); };
    var quoted = function (t) { return ',"' + String(t || '').replace(/"/g, "'") + '"'; };
    var o = ds.options || {};
    lines = ['method,method_name,point,penetration' + L + ',basis,skin_friction' + F + ',end_bearing_or_self_weight' + F +
             ',capacity' + F + ',capacity_kind,ultimate_unfactored' + F + ',plug_state,final_pile_distribution' + F +
             ',resistance' + F + ',utilisation,verdict,governing,required_penetration' + L + ',largest' + F +
             ',largest_at' + L + ',design_load' + F + ',safety_factor,resistance_factor,required' + F +
             ',resistance_kind,warning'];
    (ds.methods || []).forEach(function (m) {
      m.points.forEach(function (p, k) {
        var sp = (ds.spread || [])[k] || {};
        lines.push(m.key + quoted(m.display_name) + (k === 0 ? ',tip' : ',at') + cell(p.penetration) + ',' +
                   (p.driven ? 'driven pile' : "final pile's distribution") + cell(p.skin_friction) + cell(p.end_bearing) +
                   cell(p.ultimate) + ',' + (m.factored ? 'factored' : 'ultimate') + cell(p.ultimate_unfactored) + ',' +
                   (p.plug_state || '') + cell(p.final_ultimate) + cell(p.resistance) + cell(p.utilisation) + ',' +
                   (p.verdict || '') + ',' + (sp.min_method || '') + cell(m.required_penetration) + cell(m.largest) +
                   cell(m.largest_at) + cell(ds.basis ? o.design_load : null) +
                   cell(ds.basis === 'allowable' ? (o.safety_factor > 0 ? o.safety_factor : 1) : null) +
                   cell(ds.basis === 'design' ? o.resistance_factor : null) + cell(ds.basis ? ds.required : null) + ',' +
                   (ds.basis || '') + quoted(m.warning));
      });
    });
    files['design_summary.csv'] = lines;
    Object.keys(files).forEach(function (k) { files[k] = files[k].join('\n') + '\n'; });
    return files;
  }

  // ---- running --------------------------------------------------------------------------

  function download(name, data, type) {
    var url = URL.createObjectURL(new Blob([data], { type: type || 'application/octet-stream' }));
    var a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    document.body.removeChild(a);
    setTimeout(function () { URL.revokeObjectURL(url); }, 1000);
  }

  function showDownloads(outputs, doc) {
    var box = $('csv-buttons');
    box.textContent = 'CSV:';
    var completed = outputs.resultCode === 0;
    if (completed) {
      var csv = csvFiles(doc);
      Object.keys(csv).forEach(function (name) {
        var b = document.createElement('button');
        b.type = 'button';
        b.textContent = name;
        b.addEventListener('click', function () { download(state.base + '_' + name, csv[name], 'text/csv'); });
        box.appendChild(document.createTextNode(' '));
        box.appendChild(b);
      });
    } else {
      box.textContent = '(no JSON or CSV files for a run that stopped)';
    }
    Array.prototype.forEach.call(document.querySelectorAll('#downloads button[data-out]'), function (b) {
      b.hidden = !completed && b.dataset.out === 'json';
    });
    $('downloads').hidden = false;
  }

  // Runs the chosen files; returns the outputs (report, plot, JSON as bytes) and
  // the results document after the page shows them.
  function run(input, cpt, inputName, cptName) {
    var outputs;
    // The design summary's inputs, as torva run --design-load, --safety-factor,
    // --resistance-factor and --at take them.
    // A field left empty leaves its part out; anything typed is passed on as
    // typed (NaN for what is not a number), and the engine refuses what it
    // cannot use, naming the field.
    var numberOf = function (id) { var t = $(id).value.trim(); return t === '' ? null : Number(t); };
    if (engine.setDesign)
      engine.setDesign({
        designLoad: numberOf('design-load'), safetyFactor: numberOf('safety-factor'),
        resistanceFactor: numberOf('resistance-factor'),
        at: $('design-at').value.split(/[,;\s]+/).filter(function (t) { return t !== ''; }).map(Number)
      });
    if (engine.setSrd) engine.setSrd({ on: $('srd').checked });
    try {
      outputs = engine.analyse(input, cpt || null, inputName, cptName || inputName.replace(/\.[^.]*$/, '') + '.cpt',
                               $('cpt-test').value.trim());
    } catch (e) {
      setStatus('The engine failed: ' + e, true);
      throw e;
    }
    var doc = JSON.parse(text(outputs.json));
    var reportText = text(outputs.report);
    state.outputs = outputs;
    state.doc = doc;
    var root = $('torva-report-root');
    root.textContent = '';
    var summary = global.TorvaReport.render(root, doc, reportText);
    var refusal = (doc.design_summary || {}).refusal;
    if (outputs.resultCode === 0 && refusal) setStatus('Analysis complete; the design check was not made: ' + refusal, true);
    else if (outputs.resultCode === 0) setStatus('Analysis complete (engine ' + engine.version() + ').', false);
    else setStatus('The analysis stopped: ' + (doc.stop_message || 'see the report'), true);
    showDownloads(outputs, doc);
    return { outputs: outputs, doc: doc, summary: summary };
  }

  function runChosen() {
    if (!state.input) return null;
    state.lastRun = run(state.input, state.cpt, state.inputName, state.cptName);
    return state.lastRun;
  }

  function runForm() {
    var written = global.TorvaForm.write();
    setInput(new TextEncoder().encode(written), (state.base || 'job') + '.in');
    return runChosen();
  }

  // ---- wiring --------------------------------------------------------------------------

  function wire() {
    var select = $('example');
    (global.TORVA_EXAMPLES || []).forEach(function (ex, i) {
      var o = document.createElement('option');
      o.value = String(i);
      o.textContent = ex.name;
      select.appendChild(o);
    });
    $('load-example').addEventListener('click', function () {
      var ex = global.TORVA_EXAMPLES[+select.value];
      if (!ex) return;
      setInput(hexBytes(ex.input), ex.name + '.in');
      state.base = ex.name;
      setCpt(ex.cpt ? hexBytes(ex.cpt) : null, ex.name + '.cpt');
    });
    $('input-file').addEventListener('change', function (e) { takeFiles(e.target.files, false); });
    $('cpt-file').addEventListener('change', function (e) { takeFiles(e.target.files, true); });
    $('clear-cpt').addEventListener('click', function () { setCpt(null, ''); $('cpt-file').value = ''; });
    // A static load test beside the runs that follow, as torva run --load-test.
    $('load-test-file').addEventListener('change', function (e) {
      var f = e.target.files && e.target.files[0];
      if (!f || !engine.setLoadTest) return;
      f.arrayBuffer().then(function (buf) {
        engine.setLoadTest(new Uint8Array(buf), f.name);
        $('load-test-name').textContent = f.name;
        runChosen();
      });
    });
    $('clear-load-test').addEventListener('click', function () {
      if (engine.setLoadTest) engine.setLoadTest(null);
      $('load-test-name').textContent = 'none';
      $('load-test-file').value = '';
      runChosen();
    });
    var drop = $('drop');
    ['dragenter', 'dragover'].forEach(function (t) {
      drop.addEventListener(t, function (e) { e.preventDefault(); drop.classList.add('over'); });
    });
    ['dragleave', 'drop'].forEach(function (t) {
      drop.addEventListener(t, function (e) { e.preventDefault(); drop.classList.remove('over'); });
    });
    drop.addEventListener('drop', function (e) { takeFiles(e.dataTransfer.files, false); });
    // A file dropped elsewhere on the page must not replace the page.
    ['dragover', 'drop'].forEach(function (t) { document.addEventListener(t, function (e) { e.preventDefault(); }); });

    $('run').addEventListener('click', runChosen);
    $('to-form').addEventListener('click', function () {
      var message = global.TorvaForm.read(text(state.input));
      $('form-details').open = true;
      if (message) setStatus(message, true);
    });
    $('form-run').addEventListener('click', runForm);
    $('form-download').addEventListener('click', function () {
      download((state.base || 'job') + '.in', global.TorvaForm.write(), 'text/plain');
    });
    $('form-new').addEventListener('click', function () { global.TorvaForm.clear(); });
    Array.prototype.forEach.call(document.querySelectorAll('#downloads button[data-out]'), function (b) {
      b.addEventListener('click', function () {
        var o = state.outputs;
        if (!o) return;
        var which = b.dataset.out;
        var name = state.base + (which === 'report' ? '.out' : which === 'plot' ? '.plt' : '.json');
        download(name, o[which], which === 'json' ? 'application/json' : 'text/plain');
      });
    });
    global.TorvaForm.init($('input-form'), $('form-problems'));
  }

  // ---- self test ------------------------------------------------------------------------

  // Lines of a report that name the working folder or the time of the run.
  var HEAD_LINE = /^\s*(Path to file locations|Date and time|Time and date|Date of analysis|Time of analysis|Input file|Output file|Plot file|CPT file|[A-Za-z ]*(file name|date|time)[A-Za-z ]*)\s*:/i;

  // '' when equal, else the first difference; with `head` the path and date
  // lines may differ after their label.
  function compare(name, expected, actual, head) {
    var e = text(expected).split('\n'), a = text(actual).split('\n');
    if (!head && expected.length === actual.length && expected.every(function (b, i) { return b === actual[i]; })) return '';
    for (var i = 0; i < Math.max(e.length, a.length); i++) {
      var el = e[i] === undefined ? '<end of file>' : e[i], al = a[i] === undefined ? '<end of file>' : a[i];
      if (el === al) continue;
      if (head) {
        var m = HEAD_LINE.exec(el);
        if (m && al.slice(0, m[0].length) === m[0]) continue;
      }
      return name + ' line ' + (i + 1) + ': expected [' + el + '] got [' + al + ']';
    }
    return head ? '' : name + ': bytes differ (line ends or encoding)';
  }

  // CSV files of the command and of the page: the same lines and fields; numbers
  // may differ in the last bits, as the browser's maths library rounds a few
  // transcendental functions differently (the printed report is the same).
  function compareCsv(name, expected, actual) {
    var e = expected.split('\n'), a = actual.split('\n');
    if (e.length !== a.length) return name + ': ' + a.length + ' lines, expected ' + e.length;
    for (var i = 0; i < e.length; i++) {
      if (e[i] === a[i]) continue;
      var ef = e[i].split(','), af = a[i].split(',');
      var same = ef.length === af.length && ef.every(function (x, k) {
        var y = af[k];
        if (x === y) return true;
        var u = Number(x), v = Number(y);
        // the same number must be written the same way
        return x !== '' && y !== '' && isFinite(u) && isFinite(v) && u !== v &&
               Math.abs(u - v) <= 1e-12 * Math.max(Math.abs(u), Math.abs(v));
      });
      if (!same) return name + ' line ' + (i + 1) + ': expected [' + e[i] + '] got [' + a[i] + ']';
    }
    return '';
  }

  function checkCharts(summary) {
    var canvases = document.querySelectorAll('#torva-report-root canvas');
    var problems = [];
    if (canvases.length !== summary.charts.length) problems.push(canvases.length + ' canvases, ' + summary.charts.length + ' charts');
    Array.prototype.forEach.call(canvases, function (c, i) {
      if (!global.Chart.getChart(c)) problems.push('canvas ' + (i + 1) + ' has no chart');
      else if (!(c.width > 0 && c.height > 0)) problems.push('canvas ' + (i + 1) + ' has no size');
    });
    summary.charts.forEach(function (c) {
      if (!c.points.some(function (n) { return n > 0; })) problems.push('chart ' + c.id + ' has no points');
    });
    return problems;
  }

  // Drops the files on the page's drop box as a user would.
  function dropFiles(files) {
    var dt = new DataTransfer();
    files.forEach(function (f) { dt.items.add(f); });
    $('drop').dispatchEvent(new DragEvent('drop', { dataTransfer: dt, bubbles: true, cancelable: true }));
    return state.loading;
  }

  function selftest(cases) {
    var results = [];
    var chain = Promise.resolve();
    cases.forEach(function (c) {
      var r = { name: c.name, problems: [] };
      results.push(r);
      var input = hexBytes(c.input), cpt = c.cpt ? hexBytes(c.cpt) : null, cptName = c.cptName || 'job.cpt';
      chain = chain.then(function () {
        setCpt(null, '');
        $('cpt-test').value = c.cptTest || '';
        var files = [new File([input], 'job.in')];
        if (cpt) files.push(new File([cpt], cptName));
        return dropFiles(files);
      }).then(function () {
        if (!state.input || state.inputName !== 'job.in' || (cpt && state.cptName !== cptName))
          r.problems.push('the dropped files were not taken');
        state.lastRun = null;
        $('run').click();
        var out = state.lastRun;
        var o = out.outputs;
        r.result_code = o.resultCode;
        var d = compare('report', hexBytes(c.report), o.report, true);
        if (d) r.problems.push(d);
        d = compare('plot', hexBytes(c.plot), o.plot, false);
        if (d) r.problems.push(d);
        if ((o.resultCode === 0) !== (c.expect === 'completed')) r.problems.push('result code ' + o.resultCode);
        r.charts = out.summary.charts.length;
        if (o.resultCode === 0) {
          r.problems = r.problems.concat(checkCharts(out.summary));
          if (!out.summary.charts.length) r.problems.push('no chart drawn');
          (c.charts || []).forEach(function (id) {
            if (!out.summary.charts.some(function (ch) { return ch.id === id; })) r.problems.push('no chart ' + id);
          });
          var csv = csvFiles(out.doc);
          Object.keys(c.csv || {}).forEach(function (name) {
            d = compareCsv(name, text(hexBytes(c.csv[name])), csv[name] || '');
            if (d) r.problems.push(d);
          });
        }
        if (c.message) {
          var shown = $('status').textContent + '\n' + ($('torva-stop-message') ? $('torva-stop-message').textContent : '');
          if (shown.indexOf(c.message) < 0) r.problems.push('the page does not show the engine message [' + c.message + '], it shows [' + shown + ']');
        }
        // The form: read, write, run again: the same report and plot data file.
        setStatus('', false);
        $('to-form').click();
        var message = $('status').textContent;
        if (message) {
          r.problems.push(message);
        } else {
          var flagged = global.TorvaForm.problems();
          r.form_problems = flagged.length;
          if (c.expect === 'completed' && flagged.length) r.problems.push('form flags a valid input: ' + flagged.join('; '));
          if (c.formFlags && !flagged.some(function (t) { return t.indexOf(c.formFlags) >= 0; }))
            r.problems.push('form does not flag ' + c.formFlags + ': ' + flagged.join('; '));
          state.lastRun = null;
          $('form-run').click();
          var again = state.lastRun.outputs;
          if (state.inputName !== 'job.in') r.problems.push('the form run is named ' + state.inputName);
          d = compare('report after the form', o.report, again.report, true) || compare('plot after the form', o.plot, again.plot, false);
          if (d) r.problems.push(d);
        }
      }).catch(function (e) {
        r.problems.push('exception: ' + (e && e.stack || e));
      });
    });
    // A new input from the form runs as it is.
    chain = chain.then(function () {
      var r = { name: 'new input from the form', problems: [] };
      results.push(r);
      $('form-new').click();
      var flagged = global.TorvaForm.problems();
      r.form_problems = flagged.length;
      if (flagged.length) r.problems.push('form flags its own new input: ' + flagged.join('; '));
      state.lastRun = null;
      $('form-run').click();
      r.result_code = state.lastRun.outputs.resultCode;
      r.charts = state.lastRun.summary.charts.length;
      if (r.result_code !== 0) r.problems.push('the new input stops: ' + state.lastRun.doc.stop_message);
      else r.problems = r.problems.concat(checkCharts(state.lastRun.summary));
    }).catch(function (e) { results[results.length - 1].problems.push('exception: ' + (e && e.stack || e)); });
    // The design check takes the command's inputs: Q = 300 with F = 2.5 needs
    // 750; the summary holds the tip and the printed penetration asked for,
    // each with a verdict, and the governing method. A penetration between
    // printed rows is refused, naming the rows around it.
    chain = chain.then(function () {
      var r = { name: 'design check inputs', problems: [] };
      results.push(r);
      var rows = ((state.lastRun.doc.methods || [])[0] || {}).rows || [];
      if (rows.length < 3) { r.problems.push('the form input has too few rows for the design check'); return; }
      var z = rows[1].penetration, between = (rows[1].penetration + rows[2].penetration) / 2;
      $('design-load').value = '300';
      $('safety-factor').value = '2.5';
      $('design-at').value = String(z);
      state.lastRun = null;
      $('form-run').click();
      var ds = state.lastRun.doc.design_summary || {};
      if (ds.basis !== 'allowable' || ds.required !== 750) r.problems.push('design summary ' + ds.basis + ' ' + ds.required);
      (ds.methods || []).forEach(function (m) {
        if (m.points.length !== 2 || m.points[1].penetration !== z) r.problems.push(m.key + ': points ' + JSON.stringify(m.points));
        m.points.forEach(function (p) {
          if (p.verdict !== (p.utilisation <= 1 ? 'pass' : 'fail')) r.problems.push(m.key + ': verdict ' + p.verdict);
        });
      });
      if (!(ds.methods || []).length) r.problems.push('no method in the design summary');
      if (!$('torva-summary-reach')) r.problems.push('the page shows no penetration reaching the required capacity');
      var g = $('torva-summary-governing-0');
      if (!g || g.textContent.indexOf(ds.spread[0].governing) < 0) r.problems.push('the page names no governing method');
      $('design-at').value = String(between);
      state.lastRun = null;
      $('form-run').click();
      var refused = state.lastRun.doc.design_summary || {};
      if ((refused.refusal || '').indexOf('the nearest are') < 0 || !$('torva-summary-refusal'))
        r.problems.push('a penetration between printed rows is not refused: ' + JSON.stringify(refused.refusal));
      ['design-load', 'safety-factor', 'design-at'].forEach(function (id) { $(id).value = ''; });
    }).catch(function (e) { results[results.length - 1].problems.push('exception: ' + (e && e.stack || e)); });
    // Design inputs the summary cannot use stop the run before it analyses,
    // naming the field, as the command refuses its options.
    chain = chain.then(function () {
      var r = { name: 'design inputs refused', problems: [] };
      results.push(r);
      [[{ 'design-load': '300', 'safety-factor': '0.9' }, 'safety factor F 0.9: a safety factor is 1 or more'],
       [{ 'design-load': '300', 'resistance-factor': '1.5' }, 'resistance factor phi 1.5: a resistance factor lies in (0, 1]'],
       [{ 'design-load': '300', 'safety-factor': '-2' }, 'safety factor F -2: give a value greater than 0'],
       [{ 'safety-factor': '2' }, 'safety factor F needs design load Q'],
       [{ 'design-at': '1000' }, 'penetration 1000: outside the embedded pile']].forEach(function (c) {
        Object.keys(c[0]).forEach(function (id) { $(id).value = c[0][id]; });
        state.lastRun = null;
        $('form-run').click();
        var run = state.lastRun;
        var message = run && run.doc ? run.doc.stop_message : '';
        if (!run || run.outputs.resultCode !== 1 || message.indexOf(c[1]) < 0) r.problems.push(JSON.stringify(c[0]) + ': ' + message);
        ['design-load', 'safety-factor', 'resistance-factor', 'design-at'].forEach(function (id) { $(id).value = ''; });
      });
    }).catch(function (e) { results[results.length - 1].problems.push('exception: ' + (e && e.stack || e)); });
    // The soil resistance to driving: one row per printed penetration and its
    // chart, when asked for.
    chain = chain.then(function () {
      var r = { name: 'soil resistance to driving', problems: [] };
      results.push(r);
      $('srd').checked = true;
      state.lastRun = null;
      $('form-run').click();
      var doc = state.lastRun.doc, srd = doc.srd || {};
      var rows = (doc.methods || []).length ? doc.methods[0].rows.length : -1;
      if (!srd.rows || srd.rows.length !== rows) r.problems.push('SRD rows ' + (srd.rows || []).length + ', table rows ' + rows);
      if (!$('torva-srd')) r.problems.push('the page shows no soil resistance to driving');
      $('srd').checked = false;
    }).catch(function (e) { results[results.length - 1].problems.push('exception: ' + (e && e.stack || e)); });
    chain.then(function () { finish(results); });
  }

  function finish(results) {
    var errors = global.torvaErrors || [];
    var failed = results.filter(function (r) { return r.problems.length; }).length;
    var outcome = { status: failed || errors.length ? 'fail' : 'pass', cases: results, script_errors: errors };
    var box = $('selftest-result');
    box.textContent = JSON.stringify(outcome);
    document.body.setAttribute('data-selftest', 'done');
  }

  function startSelftest(script) {
    var s = document.createElement('script');
    s.src = script;
    s.onload = function () { enginePromise.then(function () { selftest(global.TORVA_SELFTEST || []); }); };
    s.onerror = function () {
      $('selftest-result').textContent = JSON.stringify({ status: 'fail', cases: [], script_errors: ['cannot load ' + script] });
      document.body.setAttribute('data-selftest', 'done');
    };
    document.head.appendChild(s);
  }

  global.torvaErrors = global.torvaErrors || [];
  global.addEventListener('error', function (e) { global.torvaErrors.push(String(e.message)); });
  // Anything the page's policy blocks (a network request above all) is an error.
  document.addEventListener('securitypolicyviolation', function (e) {
    global.torvaErrors.push('blocked by the page policy: ' + e.violatedDirective + ' ' + e.blockedURI);
  });

  wire();
  enginePromise.then(function () {
    setStatus('Engine ready. Choose an input data file or an example.', false);
    refreshChoice();
  }, function (e) { setStatus('The engine could not start: ' + e, true); });

  // index.html?example=<name> opens that example and runs it.
  function openExample(name) {
    var i = (global.TORVA_EXAMPLES || []).map(function (ex) { return ex.name; }).indexOf(name);
    if (i < 0) return setStatus('No example named ' + name, true);
    $('example').value = String(i);
    $('load-example').click();
    enginePromise.then(runChosen);
  }

  var params = new URLSearchParams(global.location.search);
  if (params.get('selftest')) startSelftest(params.get('selftest'));
  else if (params.get('example')) openExample(params.get('example'));

  global.TorvaPage = { run: run, csvFiles: csvFiles, num: num };
})(window);

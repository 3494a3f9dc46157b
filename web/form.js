// The input form: reads an input data file into editable fields and tables,
// checks the values against the ranges the engine accepts as the user types,
// and writes the input data file back, one record per line.
//
//   TorvaForm.init(formElement, problemsElement)
//   TorvaForm.read(text)   -> '' or the reason the file could not be read
//   TorvaForm.write()      -> text of the input data file
//   TorvaForm.problems()   -> list of the values outside their ranges
//   TorvaForm.clear()      -> a new input with two soil points
//
// Every value is kept as the text read or typed, so a file read and written
// back gives the engine the same numbers.
(function (global) {
  'use strict';

  var LEN = ['ft', 'm'], DIA = ['in', 'mm'], STRESS = ['psf', 'kPa'], AREA = ['in\u00b2', 'm\u00b2'];
  var MOD = ['psi', 'kPa'], WEIGHT = ['pcf', 'kN/m\u00b3'], DEG = ['deg', 'deg'];

  var INT = /^[+-]?\d+$/;
  var REAL = /^[+-]?(\d+\.?\d*|\.\d+)([eEdD][+-]?\d+)?$/;

  function num(s) { return parseFloat(String(s).replace(/[dD]/, 'e')); }

  // ---- scalar items, in the order of their records ---------------------------

  function oneOf(values, text) {
    return function (v) { return values.indexOf(num(v)) >= 0 ? '' : text; };
  }
  function atLeast(min, text) { return function (v) { return num(v) >= min ? '' : text; }; }
  function above(min, text) { return function (v) { return num(v) > min ? '' : text; }; }

  // The method names by switch slot, as the engine's method rows name them (a
  // test holds the two together).
  var METHOD_NAMES = ['FHWA', 'USACE', 'Revised Lambda', 'API RP-2A', 'user values', 'NGI-05', 'ICP-05',
                      'Fugro-04', 'UWA-05'];

  var FIELDS = [
    { key: 'TITLE', record: 1, label: 'Title', type: 'text', group: 'Titles' },
    { key: 'DESIGNER', record: 2, label: 'Designer', type: 'text', group: 'Titles' },
    { key: 'JOB_NUMBER', record: 3, label: 'Job number', type: 'text', group: 'Titles' },
    { key: 'NUNIT', record: 4, label: 'Unit system', type: 'int', group: 'Options',
      choices: [['1', 'English (ft, in, psf, kips)'], ['2', 'SI (m, mm, kPa, kN)']], check: oneOf([1, 2], 'must be 1 (English) or 2 (SI)') },
    { key: 'NPRINT', record: 4, label: 'Print every n-th point', type: 'int', group: 'Options',
      check: function (v) { return num(v) <= 1000000 ? '' : 'at most 1 000 000'; } },
    { key: 'CLOSED_END', record: 4, label: 'Pile tip', type: 'int', group: 'Pile',
      choices: [['0', 'open-ended'], ['1', 'closed-ended']], check: oneOf([0, 1], 'must be 0 (open) or 1 (closed)') },
    { key: 'PERIMETER', record: 5, label: 'Perimeter (noncircular pile; 0 round)', type: 'real', unit: DIA, group: 'Pile' },
    { key: 'TIP_AREA', record: 5, label: 'Tip area (noncircular pile; 0 round)', type: 'real', unit: AREA, group: 'Pile' },
    { key: 'OD', record: 5, label: 'Outside diameter', type: 'real', unit: DIA, group: 'Pile' },
    { key: 'ID', record: 5, label: 'Inside diameter (0 solid)', type: 'real', unit: DIA, group: 'Pile' },
    { key: 'EPILE', record: 5, label: 'Modulus of elasticity', type: 'real', unit: MOD, group: 'Pile',
      check: above(0, 'must be greater than 0') },
    { key: 'TL', record: 5, label: 'Total length (with stickup)', type: 'real', unit: LEN, group: 'Pile' },
    { key: 'PSL', record: 5, label: 'Stickup above ground', type: 'real', unit: LEN, group: 'Pile' },
    { key: 'ENH_LEN', record: 6, label: 'Enhanced end section length (0 none)', type: 'real', unit: LEN, group: 'Pile' },
    { key: 'ENH_ID', record: 6, label: 'Enhanced end inside diameter', type: 'real', unit: DIA, group: 'Pile' },
    { key: 'BATTER', record: 6, label: 'Batter from vertical', type: 'real', unit: DEG, group: 'Pile',
      check: function (v) { return num(v) > -90 && num(v) < 90 ? '' : 'must be above -90 and below 90 degrees'; } },
    { key: 'ZFL', record: 7, label: 'Zero-friction length below the head', type: 'real', unit: LEN, group: 'Options' },
    { key: 'DZ', record: 7, label: 'Length increment', type: 'real', unit: LEN, group: 'Options',
      check: above(0, 'must be greater than 0') },
    { key: 'PILE_TYPE', record: 7, label: 'Pile type', type: 'int', group: 'Pile',
      choices: [['1', '1 steel pipe / monotube (straight)'], ['2', '2 timber'], ['3', '3 precast concrete'],
                ['4', '4 Raymond step-taper'], ['5', '5 Raymond uniform taper'], ['6', '6 H-pile / steel'],
                ['7', '7 monotube (tapered part)']],
      check: oneOf([1, 2, 3, 4, 5, 6, 7], 'must be 1 to 7') },
    { key: 'TAPER_ANGLE', record: 7, label: 'Taper angle', type: 'real', unit: DEG, group: 'Pile' },
    { key: 'LT_METHOD', record: 7, label: 'Method for the load-settlement analysis', type: 'int', group: 'Methods',
      choices: METHOD_NAMES.map(function (name, i) { return [String(i + 1), (i + 1) + ' ' + name]; }) },
    { key: 'CPT_METHODS', record: 7, label: 'Compute the CPT-based methods', type: 'int', group: 'Methods', flag: true,
      check: oneOf([0, 1], 'must be 0 or 1') },
    { key: 'LRFD_SWITCH', record: 7, label: 'LRFD-factored load transfer', type: 'int', group: 'Methods', flag: true,
      check: oneOf([0, 1], 'must be 0 or 1') }
  ];
  METHOD_NAMES.forEach(function (name, i) {
    FIELDS.push({ key: 'METHOD_ON' + (i + 1), record: 8, label: name, type: 'int', group: 'Method switches', flag: true,
                  check: oneOf([0, 1], 'must be 0 (off) or 1 (on)') });
  });
  FIELDS.push(
    { key: 'PROFILE_DEPTH', record: 9, label: 'Soil profile depth', type: 'real', unit: LEN, group: 'Options' },
    { key: 'CROSS_AREA', record: 9, label: 'Cross-section area (0 computed)', type: 'real', unit: AREA, group: 'Pile' },
    { key: 'TZ_FLAG', record: 11, label: 'List t-z curves at given depths', type: 'int', group: 't-z listing', flag: true },
    { key: 'LOAD_TYPE', record: 12, label: 'Loading', type: 'int', group: 'Loading',
      choices: [['0', 'compression'], ['1', 'tension']], check: oneOf([0, 1], 'must be 0 (compression) or 1 (tension)') },
    { key: 'TENSION_FACTOR', record: 12, label: 'Side friction factor in tension', type: 'real', group: 'Loading',
      check: above(0, 'must be greater than 0') },
    { key: 'DRAINED', record: 13, label: 'Drained clay (ICP-05)', type: 'int', group: 'Options', flag: true },
    { key: 'PLUG_OPTION', record: 13, label: 'Plug of an open pipe', type: 'int', group: 'Pile',
      choices: [['0', 'computed'], ['1', 'plugged'], ['2', 'unplugged']], check: oneOf([0, 1, 2], 'must be 0, 1 or 2') },
    { key: 'LONG_PILE', record: 13, label: 'Long pile (USACE)', type: 'int', group: 'Options', flag: true },
    { key: 'AREA_MODE', record: 14, label: 'Area for the axial stiffness', type: 'int', group: 'Cross-section area along the pile',
      choices: [['0', 'computed from the section'], ['1', 'cross-section area above'], ['2', 'table below']],
      check: atLeast(0, 'must be 0 or more') },
    { key: 'CRIT_DEPTH_OPTION', record: 15, label: 'Critical depth (USACE, sand)', type: 'int', group: 'Options',
      choices: [['0', 'by density'], ['1', 'at 3.5 ksf / 167.58 kPa'], ['2', 'at the depth given']],
      check: oneOf([0, 1, 2], 'must be 0, 1 or 2') },
    { key: 'CRIT_DEPTH', record: 15, label: 'Critical depth (option 2)', type: 'real', unit: LEN, group: 'Options' }
  );
  var FIELD = {};
  FIELDS.forEach(function (f) { FIELD[f.key] = f; });

  // ---- row tables ----------------------------------------------------------------

  var SOIL_COLUMNS = [
    { label: 'Depth', unit: LEN },
    { label: '1 Type (1 sand, 2 clay, 3 silt)', check: function (v) { return [1, 2, 3].indexOf(num(v)) >= 0 ? '' : 'soil type must be 1, 2 or 3'; } },
    { label: '2 K' },
    { label: '3 Effective unit weight', unit: WEIGHT, check: atLeast(0, 'must be 0 or more') },
    { label: '4 Friction angle', unit: DEG },
    { label: '5 Nq' },
    { label: '6 Max. unit side friction', unit: STRESS },
    { label: '7 Max. unit end bearing', unit: STRESS },
    { label: '8 Undrained strength', unit: STRESS, check: atLeast(0, 'must be 0 or more') },
    { label: '9 Remolded strength / SPT N', unit: ['psf | blows', 'kPa | blows'], check: atLeast(0, 'must be 0 or more') },
    { label: '10 Yield stress ratio' },
    { label: '11 Plasticity index', unit: ['%', '%'] },
    { label: '12 Cone resistance', unit: STRESS, check: atLeast(0, 'must be 0 or more') },
    { label: '13 User unit side friction', unit: STRESS },
    { label: '14 User unit end bearing', unit: STRESS },
    { label: '15 LRFD factor, side' },
    { label: '16 LRFD factor, tip' },
    { label: '17 Adhesion chart / tip movement', unit: ['\u2014 | in', '\u2014 | mm'] },
    { label: '18 Movement at peak side', unit: DIA },
    { label: '19 Residual ratio' }
  ];
  var TZ_COLUMNS = [{ label: 'Listing depth', unit: LEN }];
  var AREA_COLUMNS = [{ label: 'Distance from the head', unit: LEN }, { label: 'Area', unit: AREA }];

  var form, problemsBox, tables = {};

  function el(tag, attrs, text) {
    var e = document.createElement(tag);
    Object.keys(attrs || {}).forEach(function (k) { e.setAttribute(k, attrs[k]); });
    if (text !== undefined) e.textContent = text;
    return e;
  }

  function unitSystem() { return getValue('NUNIT') === '2' ? 1 : 0; }

  function unitText(unit) { return unit ? ' (' + unit[unitSystem()] + ')' : ''; }

  // A table of rows of real numbers: add, remove and reorder rows.
  function RowTable(name, columns, parent) {
    this.name = name;
    this.columns = columns;
    var wrap = el('div', { 'class': 'table-wrap' });
    this.table = el('table', { 'class': 'rows', id: 'table-' + name });
    var head = el('tr');
    head.appendChild(el('th', {}, '#'));
    var self = this;
    this.unitCells = [];
    columns.forEach(function (c) {
      var th = el('th', {}, c.label);
      var u = el('span', { 'class': 'unit' });
      th.appendChild(el('br'));
      th.appendChild(u);
      self.unitCells.push(u);
      head.appendChild(th);
    });
    head.appendChild(el('th', {}, ''));
    var thead = el('thead');
    thead.appendChild(head);
    this.table.appendChild(thead);
    this.body = el('tbody');
    this.table.appendChild(this.body);
    wrap.appendChild(this.table);
    parent.appendChild(wrap);
    var add = el('button', { type: 'button', 'class': 'add-row' }, 'Add a row');
    add.addEventListener('click', function () { self.insert(self.body.rows.length, null); changed(); });
    parent.appendChild(add);
  }
  RowTable.prototype.insert = function (index, values) {
    var self = this, tr = el('tr');
    tr.appendChild(el('td', { 'class': 'index' }));
    this.columns.forEach(function (c, k) {
      var td = el('td');
      var input = el('input', { type: 'text', inputmode: 'decimal', 'aria-label': c.label });
      input.value = values ? values[k] : (self.body.rows.length ? self.body.rows[Math.max(index - 1, 0)].cells[k + 1].firstChild.value : '0');
      td.appendChild(input);
      tr.appendChild(td);
    });
    var actions = el('td', { 'class': 'actions' });
    [['\u2191', 'Move up', -1], ['\u2193', 'Move down', 1], ['+', 'Insert a row below', 0], ['\u2715', 'Remove', null]]
      .forEach(function (a) {
        var b = el('button', { type: 'button', title: a[1], 'aria-label': a[1] }, a[0]);
        b.addEventListener('click', function () {
          var i = Array.prototype.indexOf.call(self.body.rows, tr);
          if (a[2] === null) self.body.removeChild(tr);
          else if (a[2] === 0) self.insert(i + 1, null);
          else {
            var j = i + a[2];
            if (j < 0 || j >= self.body.rows.length) return;
            var other = self.body.rows[j];
            if (a[2] < 0) self.body.insertBefore(tr, other); else self.body.insertBefore(other, tr);
          }
          changed();
        });
        actions.appendChild(b);
      });
    tr.appendChild(actions);
    this.body.insertBefore(tr, this.body.rows[index] || null);
  };
  RowTable.prototype.set = function (rows) {
    this.body.textContent = '';
    var self = this;
    rows.forEach(function (r, i) { self.insert(i, r); });
  };
  RowTable.prototype.rows = function () {
    return Array.prototype.map.call(this.body.rows, function (tr) {
      return Array.prototype.slice.call(tr.querySelectorAll('input')).map(function (i) { return i.value.trim(); });
    });
  };
  RowTable.prototype.inputs = function () {
    return Array.prototype.map.call(this.body.rows, function (tr) {
      return Array.prototype.slice.call(tr.querySelectorAll('input'));
    });
  };
  RowTable.prototype.refresh = function () {
    var self = this;
    this.columns.forEach(function (c, k) { self.unitCells[k].textContent = c.unit ? c.unit[unitSystem()] : '\u2014'; });
    Array.prototype.forEach.call(this.body.rows, function (tr, i) { tr.cells[0].textContent = String(i + 1); });
  };

  // ---- fields ------------------------------------------------------------------------

  function control(key) { return document.getElementById('f-' + key); }

  function getValue(key) {
    var c = control(key);
    if (!c) return '';
    if (c.type === 'checkbox') return c.dataset.raw !== undefined ? c.dataset.raw : (c.checked ? '1' : '0');
    return c.value.trim();
  }

  function setValue(key, value) {
    var c = control(key), f = FIELD[key];
    value = String(value);
    if (c.type === 'checkbox') {
      delete c.dataset.raw;
      c.indeterminate = false;
      c.checked = value === '1';
      if (value !== '1' && value !== '0') {
        c.dataset.raw = value;  // kept as read until the user changes it
        c.indeterminate = true;
      }
    } else if (c.tagName === 'SELECT') {
      var known = f.choices.some(function (ch) { return ch[0] === value; });
      Array.prototype.slice.call(c.querySelectorAll('option.read')).forEach(function (o) { c.removeChild(o); });
      if (!known) {
        var o = el('option', { value: value, 'class': 'read' }, value + ' (as read)');
        c.appendChild(o);
      }
      c.value = value;
    } else {
      c.value = value;
    }
  }

  function build() {
    var groups = {}, order = [];
    FIELDS.forEach(function (f) {
      if (!groups[f.group]) {
        var fs = el('fieldset', { id: 'group-' + f.group.replace(/\W+/g, '-').toLowerCase() });
        fs.appendChild(el('legend', {}, f.group));
        var grid = el('div', { 'class': f.flag && f.group === 'Method switches' ? 'checks' : 'form-grid' });
        fs.appendChild(grid);
        groups[f.group] = grid;
        order.push(fs);
      }
      var label = el('label');
      var input;
      if (f.flag) {
        label.className = 'flag';
        input = el('input', { type: 'checkbox', id: 'f-' + f.key });
        input.addEventListener('change', function () { delete input.dataset.raw; input.indeterminate = false; });
        label.appendChild(input);
        label.appendChild(document.createTextNode(' ' + f.label));
      } else {
        var caption = el('span', {}, f.label);
        caption.appendChild(el('span', { 'class': 'unit', id: 'u-' + f.key }));
        label.appendChild(caption);
        if (f.choices) {
          input = el('select', { id: 'f-' + f.key });
          f.choices.forEach(function (ch) { input.appendChild(el('option', { value: ch[0] }, ch[1])); });
        } else {
          input = el('input', { type: 'text', id: 'f-' + f.key });
          if (f.type === 'text') input.setAttribute('maxlength', '72');
          else input.setAttribute('inputmode', f.type === 'int' ? 'numeric' : 'decimal');
        }
        label.appendChild(input);
      }
      groups[f.group].appendChild(label);
    });
    order.forEach(function (fs) { form.appendChild(fs); });

    var soil = el('fieldset', { id: 'group-soil' });
    soil.appendChild(el('legend', {}, 'Soil data points, from the top down (2 to 80; properties vary linearly between points, two points at one depth make a layer boundary)'));
    form.appendChild(soil);
    tables.soil = new RowTable('soil', SOIL_COLUMNS, soil);
    tables.tz = new RowTable('tz', TZ_COLUMNS, document.getElementById('group-t-z-listing'));
    tables.area = new RowTable('area', AREA_COLUMNS, document.getElementById('group-cross-section-area-along-the-pile'));

    form.addEventListener('input', changed);
    form.addEventListener('change', changed);
  }

  // ---- checks -----------------------------------------------------------------------

  function validate() {
    var list = [];
    var marked = [];
    function mark(input, text) {
      input.classList.add('invalid');
      input.title = text;
      marked.push(input);
      list.push(text);
    }
    Array.prototype.forEach.call(form.querySelectorAll('.invalid'), function (e) {
      e.classList.remove('invalid');
      e.removeAttribute('title');
    });
    var bad = {};
    FIELDS.forEach(function (f) {
      var v = getValue(f.key), c = control(f.key);
      if (f.type === 'text') return;
      var pattern = f.type === 'int' ? INT : REAL;
      if (!pattern.test(v)) {
        bad[f.key] = true;
        return mark(c, f.label + ': "' + v + '" is not ' + (f.type === 'int' ? 'a whole number' : 'a number'));
      }
      var msg = f.check ? f.check(v) : '';
      if (msg) { bad[f.key] = true; mark(c, f.label + ': ' + msg); }
    });
    function val(key) { return num(getValue(key)); }
    function cross(key, ok, text) { if (!bad[key] && !ok) { bad[key] = true; mark(control(key), FIELD[key].label + ': ' + text); } }
    var si = unitSystem() === 1;
    var perimeter = val('PERIMETER');
    var od = perimeter > 0 ? perimeter / 3.1416 : val('OD');
    if (perimeter > 0) cross('PERIMETER', od > 0, 'must be greater than 0');
    else cross('OD', od > 0, 'must be greater than 0');
    if (!(perimeter > 0)) cross('ID', val('ID') >= 0 && val('ID') < od, 'must be 0 or more and less than the outside diameter');
    cross('TL', val('TL') - val('PSL') > 0, 'must be longer than the stickup');
    var odLength = od / (si ? 1000 : 12);
    var taper = val('TAPER_ANGLE');
    if (taper > 0)
      cross('TAPER_ANGLE', taper < 90 && odLength - 2 * val('TL') * Math.tan(taper * Math.PI / 180) > 0,
            'the pile would taper to nothing before the tip');
    var profile = val('PROFILE_DEPTH'), dz = val('DZ');
    cross('DZ', dz <= profile, 'must not exceed the soil profile depth');
    cross('DZ', profile / dz <= 500, 'gives more than 500 segments in the soil profile');
    var embedded = (val('TL') - val('PSL')) * Math.cos(val('BATTER') * Math.PI / 180);
    cross('PROFILE_DEPTH', profile >= embedded + 2 * odLength - 1e-9,
          'must reach the embedded length plus two pile diameters (' + String(+(embedded + 2 * odLength).toFixed(3)) + ')');
    var lt = val('LT_METHOD');
    cross('LT_METHOD', lt >= 1 && lt <= 9 && getValue('METHOD_ON' + lt) === '1' && (lt < 6 || getValue('CPT_METHODS') === '1'),
          'must be a method switched on' + (lt >= 6 ? ', with the CPT-based methods computed' : ''));
    var mode = val('AREA_MODE');

    var soilRows = tables.soil.inputs();
    if (soilRows.length < 2 || soilRows.length > 80) list.push('Soil data points: 2 to 80 points, not ' + soilRows.length);
    var previous = null;
    soilRows.forEach(function (row, i) {
      row.forEach(function (input, k) {
        var v = input.value.trim(), c = SOIL_COLUMNS[k];
        if (!REAL.test(v)) return mark(input, 'Soil point ' + (i + 1) + ', ' + c.label + ': "' + v + '" is not a number');
        var msg = c.check ? c.check(v) : '';
        if (msg) mark(input, 'Soil point ' + (i + 1) + ', ' + c.label + ': ' + msg);
        if (k === 0) {
          if (previous !== null && num(v) < previous) mark(input, 'Soil point ' + (i + 1) + ': depth above the point before');
          previous = num(v);
        }
      });
    });
    var tzRows = tables.tz.inputs();
    if (getValue('TZ_FLAG') === '1' && tzRows.length > 100) list.push('t-z listing: at most 100 depths');
    tzRows.forEach(function (row, i) {
      if (!REAL.test(row[0].value.trim())) mark(row[0], 't-z listing depth ' + (i + 1) + ': not a number');
    });
    var areaRows = tables.area.inputs();
    if (areaRows.length > 100) list.push('Area table: at most 100 rows');
    if (mode >= 2 && !areaRows.length) mark(control('AREA_MODE'), 'Area table: at least one row when the table gives the area');
    areaRows.forEach(function (row, i) {
      row.forEach(function (input, k) {
        var v = input.value.trim();
        if (!REAL.test(v)) return mark(input, 'Area table row ' + (i + 1) + ': "' + v + '" is not a number');
        if (k === 1 && mode >= 2 && !(num(v) > 0)) mark(input, 'Area table row ' + (i + 1) + ': the area must be greater than 0');
      });
    });
    return list;
  }

  function changed() {
    FIELDS.forEach(function (f) {
      var u = document.getElementById('u-' + f.key);
      if (u) u.textContent = unitText(f.unit);
    });
    Object.keys(tables).forEach(function (k) { tables[k].refresh(); });
    var list = validate();
    problemsBox.textContent = '';
    if (list.length) {
      problemsBox.appendChild(el('p', {}, 'Values the engine would refuse:'));
      var ul = el('ul');
      list.forEach(function (t) { ul.appendChild(el('li', {}, t)); });
      problemsBox.appendChild(ul);
    }
    return list;
  }

  // ---- reading ------------------------------------------------------------------------

  // The free-format records of a file: values separated by blanks or commas,
  // r*v repeats, two commas with nothing between leave an item at zero, a
  // slash ends the record, a record may go on over several lines and values
  // left over on its last line are ignored.
  function Records(text) {
    this.lines = text.split('\n').map(function (l) { return l.replace(/\r$/, ''); });
    this.pos = 0;
  }
  Records.prototype.textLine = function () {
    if (this.pos >= this.lines.length) throw new Error('the file ends before record ' + (this.pos + 1));
    return this.lines[this.pos++].slice(0, 72).replace(/\s+$/, '');
  };
  Records.prototype.record = function (count, name) {
    var values = [];
    while (values.length < count) {
      if (this.pos >= this.lines.length) throw new Error('the file ends in ' + name);
      var line = this.lines[this.pos++];
      var slash = line.indexOf('/');
      if (slash >= 0) line = line.slice(0, slash);
      var body = line.trim();
      var parts = body === '' ? [] : body.split(/\s*,\s*|\s+/);
      if (parts.length && parts[parts.length - 1] === '' && /,\s*$/.test(body)) parts.pop();
      for (var i = 0; i < parts.length && values.length < count; i++) {
        var m = /^(\d+)\*(.*)$/.exec(parts[i]);
        if (m) {
          for (var r = 0; r < parseInt(m[1], 10) && values.length < count; r++) values.push(m[2] === '' ? '0' : m[2]);
        } else {
          values.push(parts[i] === '' ? '0' : parts[i]);
        }
      }
      if (slash >= 0) while (values.length < count) values.push('0');
    }
    return values;
  };

  function read(text) {
    var r = new Records(text);
    try {
      var t = {};
      t.TITLE = r.textLine();
      t.DESIGNER = r.textLine();
      t.JOB_NUMBER = r.textLine();
      function put(keys, name) {
        var v = r.record(keys.length, name);
        keys.forEach(function (k, i) { t[k] = v[i]; });
      }
      put(['NUNIT', 'NPRINT', 'NSOIL', 'CLOSED_END'], 'record 4');
      put(['PERIMETER', 'TIP_AREA', 'OD', 'ID', 'EPILE', 'TL', 'PSL'], 'record 5');
      put(['ENH_LEN', 'ENH_ID', 'BATTER'], 'record 6');
      put(['ZFL', 'DZ', 'PILE_TYPE', 'TAPER_ANGLE', 'LT_METHOD', 'CPT_METHODS', 'LRFD_SWITCH'], 'record 7');
      put(METHOD_NAMES.map(function (n, i) { return 'METHOD_ON' + (i + 1); }), 'record 8');
      put(['PROFILE_DEPTH', 'CROSS_AREA'], 'record 9');
      var nsoil = parseInt(t.NSOIL, 10);
      if (!INT.test(t.NSOIL) || nsoil < 0 || nsoil > 80)
        throw new Error('record 4: the number of soil data points must be 2 to 80, not ' + t.NSOIL);
      var soil = [];
      for (var i = 0; i < nsoil; i++)
        soil.push(r.record(6, 'record 10a of soil point ' + (i + 1)).concat(r.record(14, 'record 10b of soil point ' + (i + 1))));
      put(['TZ_FLAG'], 'record 11');
      var tz = [];
      if (t.TZ_FLAG === '1' || (INT.test(t.TZ_FLAG) && parseInt(t.TZ_FLAG, 10) === 1)) {
        var ntz = r.record(1, 'record 11a')[0];
        if (!INT.test(ntz) || +ntz < 0 || +ntz > 100) throw new Error('record 11a: the number of listing depths must be 0 to 100, not ' + ntz);
        for (var k = 0; k < +ntz; k++) tz.push(r.record(1, 'record 11b'));
      }
      put(['LOAD_TYPE', 'TENSION_FACTOR'], 'record 12');
      put(['DRAINED', 'PLUG_OPTION', 'LONG_PILE'], 'record 13');
      put(['AREA_ROWS', 'AREA_MODE'], 'record 14');
      if (!INT.test(t.AREA_ROWS) || +t.AREA_ROWS < 0 || +t.AREA_ROWS > 100)
        throw new Error('record 14: the number of area rows must be 0 to 100, not ' + t.AREA_ROWS);
      var area = [];
      for (var a = 0; a < +t.AREA_ROWS; a++) area.push(r.record(2, 'record 14a'));
      put(['CRIT_DEPTH_OPTION', 'CRIT_DEPTH'], 'record 15');
    } catch (e) {
      return 'The form could not read this input data file: ' + e.message + '.';
    }
    FIELDS.forEach(function (f) { setValue(f.key, t[f.key]); });
    tables.soil.set(soil);
    tables.tz.set(tz);
    tables.area.set(area);
    changed();
    return '';
  }

  // ---- writing ------------------------------------------------------------------------

  function write() {
    var out = [];
    function rec(keys) { out.push(keys.map(getValue).join(' ')); }
    out.push(getValue('TITLE'), getValue('DESIGNER'), getValue('JOB_NUMBER'));
    var soil = tables.soil.rows();
    out.push([getValue('NUNIT'), getValue('NPRINT'), String(soil.length), getValue('CLOSED_END')].join(' '));
    rec(['PERIMETER', 'TIP_AREA', 'OD', 'ID', 'EPILE', 'TL', 'PSL']);
    rec(['ENH_LEN', 'ENH_ID', 'BATTER']);
    rec(['ZFL', 'DZ', 'PILE_TYPE', 'TAPER_ANGLE', 'LT_METHOD', 'CPT_METHODS', 'LRFD_SWITCH']);
    rec(METHOD_NAMES.map(function (n, i) { return 'METHOD_ON' + (i + 1); }));
    rec(['PROFILE_DEPTH', 'CROSS_AREA']);
    soil.forEach(function (row) {
      out.push(row.slice(0, 6).join(' '));
      out.push(row.slice(6).join(' '));
    });
    rec(['TZ_FLAG']);
    if (getValue('TZ_FLAG') === '1') {
      var tz = tables.tz.rows();
      out.push(String(tz.length));
      tz.forEach(function (row) { out.push(row[0]); });
    }
    rec(['LOAD_TYPE', 'TENSION_FACTOR']);
    rec(['DRAINED', 'PLUG_OPTION', 'LONG_PILE']);
    var area = tables.area.rows();
    out.push(String(area.length) + ' ' + getValue('AREA_MODE'));
    area.forEach(function (row) { out.push(row.join(' ')); });
    rec(['CRIT_DEPTH_OPTION', 'CRIT_DEPTH']);
    return out.join('\n') + '\n';
  }

  var BLANK = [
    'NEW ANALYSIS', '', '',
    '1 1 2 0',
    '0.0 0.0 24.0 23.0 29000000.0 60.0 0.0',
    '0.0 0.0 0.0',
    '0.0 0.5 1 0.0 4 0 0',
    '1 1 1 1 0 0 0 0 0',
    '80.0 0.0',
    '0.0 1.0 0.8 115.0 32.0 20.0',
    '0.0 0.0 0.0 15.0 0.0 0.0 0.0 0.0 0.0 1.0 1.0 0.0 0.0 0.0',
    '80.0 1.0 0.8 115.0 32.0 20.0',
    '0.0 0.0 0.0 15.0 0.0 0.0 0.0 0.0 0.0 1.0 1.0 0.0 0.0 0.0',
    '0', '0 1.0', '0 0 0', '0 0', '0 0.0', ''
  ].join('\n');

  function init(formElement, problemsElement) {
    form = formElement;
    problemsBox = problemsElement;
    build();
    read(BLANK);
  }

  global.TorvaForm = {
    init: init,
    read: read,
    write: write,
    problems: changed,
    clear: function () { return read(BLANK); }
  };
})(typeof window !== 'undefined' ? window : this);

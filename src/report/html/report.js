// Renders the results of one pile analysis into a page: the head, the
// capacity charts beside the soil profile, the load-settlement and load
// distribution charts, the t-z and tip curves, warnings and the text report.
//
// Plain browser script (no build step); needs Chart.js loaded first.
//   TorvaReport.render(container, doc, reportText) -> summary
// `doc` is the results JSON document of one analysis; `reportText` the text
// report of the same run. Every text that comes from the input is inserted as
// text, never as markup. The summary lists each chart with its series and
// point counts; it is also written as JSON into an element with the id
// "torva-render-summary" when the page has one.
(function (global) {
  'use strict';

  // One colour per method slot (1..9), the same in every chart.
  var METHOD_COLOURS = ['#1f77b4', '#d62728', '#2ca02c', '#9467bd', '#000000',
                        '#e377c2', '#17becf', '#bcbd22', '#ff7f0e'];
  var METHOD_NAMES = ['FHWA', 'USACE', 'Revised Lambda', 'API RP-2A', 'user values',
                      'NGI-05', 'ICP-05', 'Fugro-04', 'UWA-05'];
  var SOIL_COLOURS = { sand: '#e6c86e', clay: '#9c7b5b', silt: '#b5b5a0', unknown: '#d0d0d0' };
  var SOIL_NAMES = { sand: 'Sand', clay: 'Clay', silt: 'Silt', unknown: 'Unknown' };

  // ---- small helpers ---------------------------------------------------------

  function el(tag, className, text) {
    var e = document.createElement(tag);
    if (className) e.className = className;
    if (text !== undefined && text !== null) e.textContent = String(text);
    return e;
  }

  function trim(s) { return typeof s === 'string' ? s.replace(/\s+$/, '').replace(/^\s+/, '') : ''; }

  function fmt(v) {
    if (typeof v !== 'number' || !isFinite(v)) return '\u2014';
    if (v === 0) return '0';
    var a = Math.abs(v);
    if (a >= 1e6 || a < 1e-3) return v.toExponential(3);
    return String(parseFloat(v.toPrecision(5)));
  }

  function unit(doc, field) {
    return (doc.units && doc.units[field]) || '';
  }

  function withUnit(v, u) { return u ? fmt(v) + ' ' + u : fmt(v); }

  // What the capacity columns hold: factored resistances when some LRFD
  // factor of the profile differs from 1, ultimate capacities otherwise.
  function isFactored(doc) {
    return !!doc.factored || (doc.methods || []).some(function (m) { return m.factored; });
  }
  function capacityWord(doc) { return isFactored(doc) ? 'Factored resistance' : 'Ultimate capacity'; }
  function capacityShort(doc) { return isFactored(doc) ? 'Factored' : 'Ultimate'; }

  function axisTitle(name, u) { return u ? name + ' (' + u + ')' : name; }

  // Movements as people read them: millimetres where the results hold metres.
  function movementUnit(doc, field) {
    var u = unit(doc, field);
    return u === 'm' ? { u: 'mm', f: 1000 } : { u: u, f: 1 };
  }

  // A depth of the t-z listing as the report prints it: four significant digits.
  function reportDepth(v) {
    return typeof v === 'number' && isFinite(v) && v !== 0 ? String(parseFloat(v.toPrecision(4))) : fmt(v);
  }

  // The method as engineers write it.
  function methodName(m) { return m.display_name || METHOD_NAMES[m.slot - 1] || trim(m.name) || m.key; }

  function methodColour(slot) { return METHOD_COLOURS[((slot || 1) - 1) % METHOD_COLOURS.length]; }

  function lighter(hex, alpha) {
    var n = parseInt(hex.slice(1), 16);
    return 'rgba(' + ((n >> 16) & 255) + ',' + ((n >> 8) & 255) + ',' + (n & 255) + ',' + alpha + ')';
  }

  // ---- charts ----------------------------------------------------------------

  function Renderer(container, doc) {
    this.container = container;
    this.doc = doc;
    this.charts = [];
    this.summary = { charts: [], completed: doc.result_code === 0 };
    this.counter = 0;
  }

  // A canvas in a framed box with a caption; returns the canvas.
  Renderer.prototype.chartBox = function (parent, caption, size) {
    var fig = el('figure', 'torva-chart torva-chart-' + (size || 'large'));
    var holder = el('div', 'torva-canvas-holder');
    var canvas = el('canvas');
    canvas.setAttribute('role', 'img');
    canvas.setAttribute('aria-label', caption);
    holder.appendChild(canvas);
    fig.appendChild(holder);
    fig.appendChild(el('figcaption', null, caption));
    parent.appendChild(fig);
    return canvas;
  };

  // A scatter chart with lines. `series`: [{label, colour, points: [{x, y}], dash, meta}]
  // `def`: {id, kind, x: {title}, y: {title, reverse, max}, xTop, tooltip(ctx) -> text}
  Renderer.prototype.lineChart = function (canvas, def, series) {
    var datasets = series.map(function (s) {
      return {
        label: s.label,
        data: s.points,
        showLine: s.showLine !== false,
        borderColor: s.colour,
        backgroundColor: s.fill || s.colour,
        borderWidth: s.width || 2,
        borderDash: s.dash || [],
        pointRadius: s.pointRadius !== undefined ? s.pointRadius : 2,
        pointHoverRadius: 5,
        pointStyle: s.pointStyle || 'circle',
        spanGaps: false,
        tension: 0
      };
    });
    var tooltipText = def.tooltip;
    var config = {
      type: 'scatter',
      data: { datasets: datasets },
      options: {
        animation: false,
        responsive: true,
        maintainAspectRatio: false,
        devicePixelRatio: Math.max(global.devicePixelRatio || 1, 2),
        interaction: { mode: 'nearest', intersect: false },
        plugins: {
          legend: { display: true, position: 'bottom', labels: { boxWidth: 14, usePointStyle: false } },
          tooltip: {
            enabled: true,
            callbacks: {
              label: function (ctx) {
                return ctx.dataset.label + ': ' + tooltipText(ctx.raw, ctx.datasetIndex);
              }
            }
          }
        },
        scales: {
          x: {
            type: 'linear',
            position: def.xTop ? 'top' : 'bottom',
            min: def.x.min,
            max: def.x.max,
            title: { display: true, text: def.x.title },
            ticks: { display: true, maxTicksLimit: 9 },
            grid: { color: '#e4e4e4' }
          },
          y: {
            type: 'linear',
            reverse: !!def.y.reverse,
            min: def.y.min,
            max: def.y.max,
            title: { display: true, text: def.y.title },
            ticks: { display: true, maxTicksLimit: 11 },
            grid: { color: '#e4e4e4' }
          }
        }
      }
    };
    return this.create(canvas, def, config);
  };

  Renderer.prototype.create = function (canvas, def, config) {
    var chart = new global.Chart(canvas.getContext('2d'), config);
    this.charts.push(chart);
    var datasets = chart.data.datasets;
    this.summary.charts.push({
      id: def.id,
      kind: def.kind,
      series: datasets.length,
      points: datasets.map(function (d) { return d.data.length; }),
      labels: datasets.map(function (d) { return d.label; }),
      x: chart.scales && chart.scales.x ? { title: ((chart.options.scales.x || {}).title || {}).text || '',
                                              min: chart.scales.x.min, max: chart.scales.x.max } : null,
      y: chart.scales && chart.scales.y ? { title: ((chart.options.scales.y || {}).title || {}).text || '' } : null,
      drawn: canvas.width > 0 && canvas.height > 0
    });
    return chart;
  };

  function penetrationAxis(doc) {
    return axisTitle('Penetration', unit(doc, 'penetration'));
  }

  // Depth where both the capacity charts and the soil profile end, so the
  // charts set beside each other share their vertical scale.
  function profileBottom(doc) {
    var bottom = 0;
    (doc.methods || []).forEach(function (m) {
      (m.rows || []).forEach(function (r) { bottom = Math.max(bottom, r.penetration); });
    });
    (doc.soil_layers || []).forEach(function (l) { bottom = Math.max(bottom, l.bottom); });
    return bottom > 0 ? bottom : undefined;
  }

  Renderer.prototype.soilProfile = function (parent, bottom) {
    var doc = this.doc;
    var layers = doc.soil_layers || [];
    if (!layers.length) return;
    var lu = unit(doc, 'penetration');
    var caption = 'Soil profile: layers by type against depth below ground';
    if (typeof doc.water_table === 'number' && doc.water_table >= 0)
      caption += '; water table at ' + withUnit(doc.water_table, lu);
    var canvas = this.chartBox(parent, caption, 'narrow');
    var firstOfType = {};
    var datasets = layers.map(function (l, i) {
      var type = SOIL_COLOURS[l.type] ? l.type : 'unknown';
      if (firstOfType[type] === undefined) firstOfType[type] = i;
      return {
        label: SOIL_NAMES[type],
        data: [[l.top, l.bottom]],
        backgroundColor: SOIL_COLOURS[type],
        borderColor: '#555',
        borderWidth: 1,
        borderSkipped: false,
        grouped: false,
        barPercentage: 1,
        categoryPercentage: 1,
        layer: l
      };
    });
    var config = {
      type: 'bar',
      data: { labels: ['Soil'], datasets: datasets },
      options: {
        animation: false,
        responsive: true,
        maintainAspectRatio: false,
        devicePixelRatio: Math.max(global.devicePixelRatio || 1, 2),
        plugins: {
          legend: {
            display: true,
            position: 'bottom',
            labels: {
              boxWidth: 14,
              filter: function (item) { return firstOfType[SOIL_COLOURS[layers[item.datasetIndex].type] ? layers[item.datasetIndex].type : 'unknown'] === item.datasetIndex; }
            },
            onClick: function () {}
          },
          tooltip: {
            callbacks: {
              label: function (ctx) {
                var l = ctx.dataset.layer;
                return ctx.dataset.label + ': ' + withUnit(l.top, lu) + ' to ' + withUnit(l.bottom, lu);
              }
            }
          }
        },
        scales: {
          x: { position: 'top', title: { display: true, text: 'Soil type' }, ticks: { display: true } },
          y: {
            type: 'linear', reverse: true, min: 0, max: bottom,
            title: { display: true, text: axisTitle('Depth', lu) },
            ticks: { display: true, maxTicksLimit: 11 }
          }
        }
      }
    };
    this.create(canvas, { id: 'soil-profile', kind: 'soil-profile' }, config);
  };

  // The driven pile's values of one method against penetration; a row
  // without a driven value (the first, or a shortened pile that stops) is a gap.
  function drivenPoints(m, field) {
    var driven = m.driven_capacity || [];
    return (m.rows || []).map(function (r, i) {
      var d = driven[i];
      var v = d ? d['driven_' + field] : null;
      return { x: v === null || v === undefined ? null : v, y: r.penetration, row: r, driven: d };
    });
  }

  // The driven and the table's ultimate capacity differ by more than 0.5 %.
  function parted(m) { return !!m.driven_reason; }

  // Cone penetration data: cone resistance beside the soil profile (the
  // sounding as read and the CPT table the analysis used); sleeve friction,
  // friction ratio and the behaviour type index with its zone boundaries in a
  // row of their own when sleeve friction was read.
  function cptData(doc) {
    var c = doc.cpt;
    return c && ((c.depth || []).length || (c.table_depth || []).length) ? c : null;
  }

  Renderer.prototype.coneChart = function (parent, bottom) {
    var doc = this.doc, c = cptData(doc);
    if (!c) return;
    var lu = unit(doc, 'depth') || unit(doc, 'penetration'), su = unit(doc, 'cone_resistance');
    var series = [];
    if ((c.depth || []).length)
      series.push({ label: 'Sounding as read' + (c.test ? ' (' + c.test + ')' : ''), colour: '#9e9e9e', width: 1,
                    pointRadius: 0, points: c.depth.map(function (z, i) { return { x: c.cone_resistance[i], y: z }; }) });
    series.push({ label: 'CPT table used', colour: '#1d3557', width: 1.5, pointRadius: 1.5,
                  points: (c.table_depth || []).map(function (z, i) { return { x: c.table_cone_resistance[i], y: z }; }) });
    var caption = 'Cone resistance against depth (' + (c.source || 'CPT table') + ')';
    var canvas = this.chartBox(parent, caption, 'cpt');
    this.lineChart(canvas, {
      id: 'cpt-qc', kind: 'cpt', xTop: true,
      x: { title: axisTitle('Cone resistance', su) },
      y: { title: axisTitle('Depth', lu), reverse: true, min: 0, max: bottom },
      tooltip: function (p) { return withUnit(p.x, su) + ' at ' + withUnit(p.y, lu); }
    }, series);
  };

  // Soil properties of the data points against depth, with the water table
  // drawn across: unit weight, friction angle, undrained strength, and the
  // cone resistance of soil column 12 when there is no CPT table.
  Renderer.prototype.soilPropertyCharts = function (section, bottom) {
    var doc = this.doc;
    var pts = doc.soil_points || [];
    if (!pts.length) return;
    var cols = doc.soil_columns || [];
    var lu = unit(doc, 'depth') || unit(doc, 'penetration');
    var wt = typeof doc.water_table === 'number' && doc.water_table >= 0 ? doc.water_table : null;
    var charts = [
      { id: 'profile-gamma', column: 3, title: 'Effective unit weight' },
      { id: 'profile-phi', column: 4, title: 'Friction angle' },
      { id: 'profile-su', column: 8, title: 'Undrained shear strength' }
    ];
    var hasQc = pts.some(function (p) { return p.columns[11] > 0; });
    if (!cptData(doc) && hasQc) charts.push({ id: 'profile-qc', column: 12, title: 'Cone resistance (soil column 12)' });
    var row = el('div', 'torva-row torva-profiles');
    section.appendChild(el('h3', null, 'Soil properties against depth' + (wt !== null ? '; water table at ' + withUnit(wt, lu) : '')));
    section.appendChild(row);
    var self = this;
    charts.forEach(function (c) {
      var u = (cols[c.column - 1] || {}).unit || '';
      var values = pts.map(function (p) { return p.columns[c.column - 1]; });
      var hi = Math.max.apply(null, values.concat([0]));
      var series = [{ label: c.title, colour: '#6d4c41', points: pts.map(function (p, i) { return { x: values[i], y: p.depth }; }) }];
      if (wt !== null)
        series.push({ label: 'Water table', colour: '#1e88e5', dash: [5, 3], pointRadius: 0, width: 1.5,
                      points: [{ x: 0, y: wt }, { x: hi > 0 ? hi : 1, y: wt }] });
      var canvas = self.chartBox(row, c.title + ' against depth', 'narrow');
      self.lineChart(canvas, {
        id: c.id, kind: 'soil-property', xTop: true,
        x: { title: axisTitle(c.title, u), min: 0 },
        y: { title: axisTitle('Depth', lu), reverse: true, min: 0, max: bottom },
        tooltip: function (p) { return withUnit(p.x, u) + ' at ' + withUnit(p.y, lu); }
      }, series);
    });
  };

  // The input as tables: pile and options, and the soil data points with the
  // unit of each column.
  Renderer.prototype.inputTables = function () {
    var doc = this.doc;
    var pts = doc.soil_points || [];
    if (!doc.pile || !doc.pile.type) return;
    var s = this.section('input', 'Input');
    var lu = unit(doc, 'penetration');
    var p = doc.pile;
    var rows = [
      ['Pile type', p.type_name], ['End condition', p.end_condition || '\u2014'],
      ['Outside diameter', p.circular !== false ? withUnit(p.outside_diameter, p.diameter_unit) : '\u2014'],
      ['Inside diameter', p.circular !== false ? withUnit(p.inside_diameter, p.diameter_unit) : '\u2014'],
      ['Perimeter', p.circular === false ? withUnit(p.perimeter, p.diameter_unit) : '\u2014'],
      ['Tip area', p.circular === false ? withUnit(p.tip_area, p.area_unit) : '\u2014'],
      ['Total length', withUnit(p.total_length, lu)], ['Stickup', withUnit(p.stickup, lu)],
      ['Embedded length', withUnit(p.embedded_length, lu)], ['Batter', withUnit(p.batter, 'deg')],
      ['Load type', doc.load_type || ''], ['Unit system', doc.unit_system || ''],
      ['Load-transfer method', loadTransferName(doc)],
      ['Capacities', isFactored(doc) ? 'factored resistances (LRFD factors applied)' : 'ultimate capacities'],
      ['Water table', typeof doc.water_table === 'number' && doc.water_table >= 0 ? withUnit(doc.water_table, lu) : 'none found']
    ];
    s.appendChild(el('h3', null, 'Pile and options'));
    var t1 = table('torva-table torva-input-pile', ['Item', 'Value'], rows);
    t1.id = 'torva-input-pile';
    s.appendChild(t1);
    if (!pts.length) return;
    var cols = doc.soil_columns || [];
    s.appendChild(el('h3', null, 'Soil data points'));
    var head = [axisTitle('Depth', lu)].concat(cols.map(function (c) {
      return c.column + ' ' + c.name + (c.unit ? ' (' + c.unit + ')' : '');
    }));
    var wrap = el('div', 'torva-table-wrap');
    var t2 = table('torva-table torva-input-soil', head, pts.map(function (q) { return [q.depth].concat(q.columns); }));
    t2.id = 'torva-input-soil';
    wrap.appendChild(t2);
    s.appendChild(wrap);
  };

  Renderer.prototype.cptDetailCharts = function (section, bottom) {
    var doc = this.doc, c = cptData(doc);
    if (!c || !(c.sleeve_friction || []).length) return;
    var lu = unit(doc, 'depth') || unit(doc, 'penetration');
    var row = el('div', 'torva-row');
    section.appendChild(el('h3', null, 'Cone penetration test: sleeve friction and soil behaviour'));
    section.appendChild(row);
    var self = this;
    function along(values) {
      return c.depth.map(function (z, i) { return { x: values[i], y: z }; });
    }
    function chart(id, caption, title, u, series) {
      var canvas = self.chartBox(row, caption, 'cpt');
      self.lineChart(canvas, {
        id: id, kind: 'cpt', xTop: true,
        x: { title: axisTitle(title, u) },
        y: { title: axisTitle('Depth', lu), reverse: true, min: 0, max: bottom },
        tooltip: function (p) { return withUnit(p.x, u) + ' at ' + withUnit(p.y, lu); }
      }, series);
    }
    var fu = unit(doc, 'sleeve_friction');
    chart('cpt-fs', 'Sleeve friction against depth', 'Sleeve friction', fu,
          [{ label: 'Sleeve friction', colour: '#2a9d8f', width: 1, pointRadius: 0, points: along(c.sleeve_friction) }]);
    chart('cpt-rf', 'Friction ratio (sleeve friction / cone resistance) against depth', 'Friction ratio', '%',
          [{ label: 'Friction ratio', colour: '#e76f51', width: 1, pointRadius: 0, points: along(c.friction_ratio) }]);
    var series = [{ label: 'Ic', colour: '#6a4c93', width: 1, pointRadius: 0, points: along(c.behaviour_index) }];
    var lower = null;
    (c.behaviour_index_zones || []).forEach(function (zone) {
      if (typeof zone.upper !== 'number') return;
      var range = lower === null ? 'Ic < ' + zone.upper.toFixed(2) : lower.toFixed(2) + ' to ' + zone.upper.toFixed(2);
      series.push({ label: range + ': ' + zone.zone, colour: '#bdbdbd', width: 1, dash: [4, 3], pointRadius: 0,
                    points: [{ x: zone.upper, y: 0 }, { x: zone.upper, y: bottom }] });
      lower = zone.upper;
    });
    chart('cpt-ic', 'Soil behaviour type index Ic with its zone boundaries (an aid for writing the soil points; ' +
          'not used by the analysis)', 'Soil behaviour type index Ic', '', series);
    if (c.behaviour_index_correlation)
      section.appendChild(el('p', 'torva-note', c.behaviour_index_correlation));
  };

  Renderer.prototype.capacityCharts = function (section) {
    var doc = this.doc;
    var methods = doc.methods || [];
    var fu = unit(doc, 'ultimate'), pu = unit(doc, 'penetration');
    var bottom = profileBottom(doc);
    var row = el('div', 'torva-row');
    section.appendChild(row);
    this.soilProfile(row, bottom);
    this.coneChart(row, bottom);
    this.soilPropertyCharts(section, bottom);
    this.cptDetailCharts(section, bottom);
    if (!methods.length) {
      section.appendChild(el('p', 'torva-empty', 'No capacity table: the run stopped before the capacity analysis.'));
      return;
    }
    var caption = capacityWord(doc) + ' against penetration, all methods: of the pile driven to each depth';
    if (isFactored(doc)) caption += ' (LRFD factors of the soil profile applied)';
    if (methods.some(parted))
      caption += ', and in thin dashed lines the final pile\'s distribution (its table) where the two differ';
    if (methods.some(function (m) { return m.battered; }))
      caption += '; penetration is measured along the battered pile, the soil profile in vertical depth';
    var canvas = this.chartBox(row, caption, 'wide');
    // The main curve of each method is the pile driven to each depth; where
    // the table's rows (the final pile's distribution) differ from it, they
    // follow as a thin dashed line of the same colour.
    var series = [];
    methods.forEach(function (m) {
      var name = methodName(m);
      series.push({
        label: name + ', driven to each depth',
        colour: methodColour(m.slot),
        points: drivenPoints(m, 'ultimate')
      });
      if (parted(m))
        series.push({
          label: name + ', final pile\'s distribution',
          colour: methodColour(m.slot),
          points: m.rows.map(function (r) { return { x: r.ultimate, y: r.penetration }; }),
          width: 1, dash: [5, 4], pointRadius: 0
        });
    });
    this.lineChart(canvas, {
      id: 'capacity-all', kind: 'capacity-all', xTop: true,
      x: { title: axisTitle(capacityWord(doc), fu) },
      y: { title: axisTitle('Penetration', pu), reverse: true, min: 0, max: bottom },
      tooltip: function (p) { return withUnit(p.x, fu) + ' at ' + withUnit(p.y, pu); }
    }, series);

    methods.filter(parted).forEach(function (m) {
      section.appendChild(el('p', 'torva-note', methodName(m) + ': ' + m.driven_reason));
    });

    var grid = el('div', 'torva-grid');
    section.appendChild(el('h3', null, 'Capacity by method'));
    section.appendChild(grid);
    var self = this;
    // One capacity scale for every method's chart, so they compare at a glance.
    var lo = 0, hi = 0;
    methods.forEach(function (m) {
      (m.rows || []).forEach(function (r) {
        [r.skin_friction, r.end_bearing, r.ultimate].forEach(function (v) {
          if (typeof v === 'number' && isFinite(v)) { lo = Math.min(lo, v); hi = Math.max(hi, v); }
        });
      });
      (m.driven_capacity || []).forEach(function (d) {
        [d.driven_skin_friction, d.driven_end_bearing, d.driven_ultimate].forEach(function (v) {
          if (typeof v === 'number' && isFinite(v)) { lo = Math.min(lo, v); hi = Math.max(hi, v); }
        });
      });
    });
    var scale = hi > lo ? { min: lo, max: hi } : {};
    methods.forEach(function (m, index) { self.methodChart(grid, m, index, bottom, scale); });
  };

  // The soil resistance to driving against penetration, best estimate and
  // upper bound of the governing mode, with each method's static capacity of
  // the pile driven to each depth beside it.
  Renderer.prototype.srdChart = function (section) {
    var doc = this.doc, srd = doc.srd;
    var fu = unit(doc, 'governing'), pu = unit(doc, 'penetration');
    var rows = srd.rows || [];
    function along(field) {
      return rows.map(function (r) { var v = r[field]; return { x: v === null || v === undefined ? null : v, y: r.penetration }; });
    }
    if (!rows.length) {
      (srd.notes || []).forEach(function (n) { section.appendChild(el('p', 'torva-empty', n)); });
      return;
    }
    var open = rows.some(function (r) { return r.coring !== null && r.coring !== undefined; });
    var caption = 'Soil resistance to driving (SRD) against penetration: best estimate and upper bound (' +
      fmt(srd.upper_factor) + ' x) of the ' + (open ? 'governing mode, the lower of coring and plugged' : 'full section') +
      ', beside the static ' + capacityWord(doc).toLowerCase() + ' of the pile driven to each depth (thin lines)';
    var canvas = this.chartBox(section, caption, 'wide');
    var series = [
      { label: 'SRD, best estimate', colour: '#1d3557', points: along('governing'), width: 2.5 },
      { label: 'SRD, upper bound', colour: '#e63946', points: along('governing_upper'), width: 2, dash: [6, 3] }
    ];
    if (open) {
      series.push({ label: 'SRD coring, best estimate', colour: '#457b9d', points: along('coring'), width: 1, pointRadius: 0 });
      series.push({ label: 'SRD plugged, best estimate', colour: '#a8dadc', points: along('plugged'), width: 1, pointRadius: 0 });
    }
    (doc.methods || []).forEach(function (m) {
      series.push({ label: methodName(m) + ' static, driven to each depth', colour: methodColour(m.slot),
                    points: drivenPoints(m, 'ultimate'), width: 1, pointRadius: 0, dash: [2, 3] });
    });
    this.lineChart(canvas, {
      id: 'srd', kind: 'srd', xTop: true,
      x: { title: axisTitle('Resistance', fu) },
      y: { title: axisTitle('Penetration', pu), reverse: true, min: 0, max: profileBottom(doc) },
      tooltip: function (p) { return withUnit(p.x, fu) + ' at ' + withUnit(p.y, pu); }
    }, series);
    (srd.notes || []).forEach(function (n) { section.appendChild(el('p', 'torva-note', n)); });
  };

  Renderer.prototype.methodChart = function (parent, m, index, bottom, scale) {
    var doc = this.doc;
    var fu = unit(doc, 'ultimate'), pu = unit(doc, 'penetration'), lu = unit(doc, 'plug_length');
    var name = methodName(m);
    var colour = methodColour(m.slot);
    var rows = m.rows || [];
    var baseLabel = m.tension ? 'Self weight' : 'End bearing';
    // Open-ended pipes: each row's plug state, whatever the plug option.
    var hasPlug = rows.some(function (r) { return !!r.plug_state; });
    var caption = name + ': skin friction, ' + baseLabel.toLowerCase() + ' and ' + capacityWord(doc).toLowerCase() +
      ' of the pile driven to each depth';
    if (m.factored) caption += ' (factored)';
    if (hasPlug) caption += '; end bearing with the soil plug moving with the pile (plugged) and pushed up (coring) shown apart';
    if (parted(m)) caption += '. The thin dashed line is the final pile\'s distribution (its table). ' + m.driven_reason;
    var canvas = this.chartBox(parent, caption, 'medium');
    function pts(field) { return drivenPoints(m, field); }
    var series = [
      { label: 'Skin friction', colour: '#2a9d8f', points: pts('skin_friction'), dash: [6, 3] },
      { label: capacityShort(doc) + ', driven to each depth', colour: colour, points: pts('ultimate'), width: 2.5 }
    ];
    if (parted(m))
      series.push({ label: capacityShort(doc) + ', final pile\'s distribution', colour: colour, width: 1, dash: [5, 4],
                    pointRadius: 0, points: rows.map(function (r) { return { x: r.ultimate, y: r.penetration, row: r }; }) });
    if (hasPlug) {
      // A row belongs to a state's line when it or the row above has that
      // state, so the two lines meet where the state changes. The states and
      // end bearing are the driven pile's, as the main curve.
      var driven = m.driven_capacity || [];
      var stateOf = function (i) { return driven[i] ? driven[i].driven_plug_state : null; };
      var state = function (name) {
        return rows.map(function (r, i) {
          var on = stateOf(i) === name || (i > 0 && stateOf(i - 1) === name);
          var v = driven[i] ? driven[i].driven_end_bearing : null;
          return { x: on && v !== null ? v : null, y: r.penetration, row: r, driven: driven[i] };
        });
      };
      series.splice(1, 0,
        { label: baseLabel + ', plugged', colour: '#8d5524', points: state('plugged'), pointStyle: 'rect', pointRadius: 3 },
        { label: baseLabel + ', coring (plug pushed up)', colour: '#9e9e9e', points: state('coring'),
          pointStyle: 'triangle', pointRadius: 3, dash: [2, 2] });
    } else {
      series.splice(1, 0, { label: baseLabel, colour: '#8d5524', points: pts('end_bearing') });
    }
    // The numbers under the chart: folded on screen, printed open.
    var head = [axisTitle('Penetration', pu), axisTitle('Skin friction', fu), axisTitle(baseLabel, fu),
                axisTitle(capacityShort(doc), fu)];
    if (hasPlug) head.push('Plug state');
    if (m.plug_column) head.push(axisTitle('Plug length', lu));
    var details = el('details', 'torva-numbers');
    details.appendChild(el('summary', null, name + ': table of numbers (' + rows.length + ' rows)'));
    var numbers = table('torva-table torva-method-table', head, rows.map(function (r) {
      var line = [r.penetration, r.skin_friction, r.end_bearing, r.ultimate];
      if (hasPlug) line.push(r.plug_state || '\u2014');
      if (m.plug_column) line.push(r.plug_length);
      return line;
    }));
    numbers.insertBefore(el('caption', null, 'Numbers of ' + name), numbers.firstChild);
    details.appendChild(numbers);
    canvas.parentNode.parentNode.appendChild(details);
    this.lineChart(canvas, {
      id: 'method-' + (m.key || index), kind: 'method', xTop: true,
      x: { title: axisTitle('Capacity', fu), min: (scale || {}).min, max: (scale || {}).max },
      y: { title: axisTitle('Penetration', pu), reverse: true, min: 0, max: bottom },
      tooltip: function (p) {
        var text = withUnit(p.x, fu) + ' at ' + withUnit(p.y, pu);
        var d = p.driven;
        var st = d && d.driven_plug_state ? d.driven_plug_state : (p.row && !d ? p.row.plug_state : '');
        if (st) {
          text += ' (' + (st === 'coring' ? 'coring: plug pushed up' : 'plugged');
          if (m.plug_column && d && d.driven_plug_length !== null) text += ', plug length ' + withUnit(d.driven_plug_length, lu);
          text += ')';
        }
        return text;
      }
    }, series);
  };

  Renderer.prototype.settlementChart = function (section) {
    var doc = this.doc;
    var rows = doc.load_settlement || [];
    if (!rows.length) {
      section.appendChild(el('p', 'torva-empty', 'No load-settlement curve in this run.'));
      return;
    }
    var fu = unit(doc, 'top_load'), mv = movementUnit(doc, 'top_movement'), mu = mv.u;
    var test = doc.load_test;
    var canvas = this.chartBox(section, test
      ? 'Load-settlement curve beside the load test: computed and measured head load against movement, each interpreted failure load marked'
      : 'Load-settlement curve: load against movement at the pile top and at the tip');
    var series = [
      { label: 'Pile top', colour: '#1d3557', points: rows.map(function (r) { return { x: r.top_load, y: r.top_movement * mv.f }; }) },
      { label: 'Pile tip', colour: '#e63946', dash: [6, 3],
        points: rows.map(function (r) { return { x: r.tip_load, y: r.tip_movement * mv.f }; }) }
    ];
    if (test) {
      // The measured head curve as read (loops included), then each failure
      // load: a marker where it is read at a movement, a vertical line where
      // it is an asymptote.
      var readings = test.readings || [];
      var deepest = 0;
      readings.forEach(function (r) { deepest = Math.max(deepest, r.head_movement * mv.f); });
      rows.forEach(function (r) { deepest = Math.max(deepest, r.top_movement * mv.f); });
      series.push({ label: 'Load test' + (test.name ? ' ' + test.name : '') + ', head (measured)', colour: '#2a9d8f',
                    pointRadius: 3, points: readings.map(function (r) { return { x: r.test_load, y: r.head_movement * mv.f }; }) });
      // The Davisson line s = Q L/(A E) + x + b/120 over the loads of the test.
      if (test.head_stiffness > 0) {
        var qEnd = 0;
        readings.forEach(function (r) { qEnd = Math.max(qEnd, r.test_load); });
        var s0 = test.davisson_offset + test.tested_width / 120;
        series.push({ label: 'Davisson offset line', colour: '#6a4c93', dash: [2, 3], width: 1, pointRadius: 0,
                      points: [{ x: 0, y: s0 * mv.f },
                               { x: qEnd, y: (s0 + qEnd * test.tested_length / test.head_stiffness) * mv.f }] });
      }
      var marks = ['#6a4c93', '#ff7f11', '#8ac926', '#1982c4', '#ff595e'];
      (test.interpretations || []).forEach(function (it, i) {
        if (!it.reached) return;
        var label = it.name + ': ' + withUnit(it.failure_load, fu);
        if (it.failure_movement !== null)
          series.push({ label: label, colour: marks[i % marks.length], showLine: false, pointRadius: 7,
                        pointStyle: 'rectRot', points: [{ x: it.failure_load, y: it.failure_movement * mv.f }] });
        else
          series.push({ label: label + ' (asymptote)', colour: marks[i % marks.length], dash: [3, 3], width: 1.5,
                        pointRadius: 0, points: [{ x: it.failure_load, y: 0 }, { x: it.failure_load, y: deepest }] });
      });
    }
    this.lineChart(canvas, {
      id: 'load-settlement', kind: 'load-settlement', xTop: true,
      x: { title: axisTitle('Axial load', fu) },
      y: { title: axisTitle('Movement', mu), reverse: true, min: 0 },
      tooltip: function (p) { return withUnit(p.x, fu) + ', movement ' + withUnit(p.y, mu); }
    }, series);
  };

  // The load test's interpretations and, per method, measured / predicted on
  // the unfactored capacity of the pile as tested.
  Renderer.prototype.loadTestTables = function (section) {
    var doc = this.doc, test = doc.load_test;
    var fu = unit(doc, 'failure_load'), mv = movementUnit(doc, 'failure_movement');
    section.appendChild(el('p', 'torva-note', (test.notes || []).join(' ')));
    var interp = test.interpretations || [];
    var t1 = table('torva-table torva-load-test', ['Interpretation', axisTitle('Failure load', fu),
      axisTitle('At movement', mv.u), 'How it was read'], interp.map(function (it) {
      return [it.name, it.reached ? it.failure_load : null,
              it.reached && it.failure_movement !== null ? it.failure_movement * mv.f : null, it.note];
    }));
    t1.id = 'torva-load-test-interpretations';
    section.appendChild(t1);
    var head = ['Method', axisTitle('Predicted unfactored capacity', unit(doc, 'predicted_capacity'))];
    interp.forEach(function (it) { head.push('Measured / predicted, ' + it.name); });
    var t2 = table('torva-table torva-load-test', head, (test.predictions || []).map(function (p) {
      var line = [p.display_name, p.predicted_capacity];
      interp.forEach(function (it) { line.push(p.ratio[it.key]); });
      return line;
    }));
    t2.id = 'torva-load-test-ratios';
    section.appendChild(t2);
  };

  Renderer.prototype.distributionChart = function (section) {
    var doc = this.doc;
    var curves = doc.load_distribution || [];
    if (!curves.length) {
      section.appendChild(el('p', 'torva-empty', 'No load distribution in this run.'));
      return;
    }
    var fu = unit(doc, 'axial_load'), du = unit(doc, 'distance'), mv = movementUnit(doc, 'tip_movement'), mu = mv.u;
    var canvas = this.chartBox(section, 'Axial load along the pile for each assumed tip movement');
    var n = curves.length;
    var series = curves.map(function (c, i) {
      var hue = Math.round(220 - 200 * (n > 1 ? i / (n - 1) : 0));
      return {
        label: 'Tip ' + withUnit(c.tip_movement * mv.f, mu),
        colour: 'hsl(' + hue + ', 70%, 42%)',
        pointRadius: 0,
        width: 1.5,
        points: c.segments.map(function (s) { return { x: s.axial_load, y: s.distance, movement: s.movement * mv.f }; })
      };
    });
    this.lineChart(canvas, {
      id: 'load-distribution', kind: 'load-distribution', xTop: true,
      x: { title: axisTitle('Axial load', fu) },
      y: { title: axisTitle('Distance from pile head', du), reverse: true, min: 0 },
      tooltip: function (p) {
        return withUnit(p.x, fu) + ' at ' + withUnit(p.y, du) + ', movement ' + withUnit(p.movement, mu);
      }
    }, series);
  };

  Renderer.prototype.curveSet = function (section, curves, idPrefix, heading) {
    var doc = this.doc;
    var tu = unit(doc, 'load_transfer'), mv = movementUnit(doc, 'movement'), mu = mv.u, du = unit(doc, 'depth');
    var listed = curves.filter(function (c) { return c.listed && c.points && c.points.length; });
    var skipped = curves.filter(function (c) { return !(c.listed && c.points && c.points.length); });
    if (!curves.length) return;
    section.appendChild(el('h3', null, heading));
    var grid = el('div', 'torva-multiples');
    section.appendChild(grid);
    var self = this;
    listed.forEach(function (c) {
      var canvas = self.chartBox(grid, 't-z curve ' + c.number + ' at depth ' + reportDepth(c.depth) + ' ' + du, 'small');
      self.lineChart(canvas, {
        id: idPrefix + '-' + c.number, kind: idPrefix,
        x: { title: axisTitle('Pile movement', mu) },
        y: { title: axisTitle('Load transfer', tu), min: 0 },
        tooltip: function (p) { return withUnit(p.y, tu) + ' at ' + withUnit(p.x, mu); }
      }, [{
        label: 'Curve ' + c.number + ', ' + reportDepth(c.depth) + ' ' + du,
        colour: '#264653',
        points: c.points.map(function (p) { return { x: p.movement * mv.f, y: p.load_transfer }; })
      }]);
    });
    if (skipped.length) {
      section.appendChild(el('p', 'torva-note', 'No curve generated at ' + skipped.map(function (c) {
        return reportDepth(c.depth) + ' ' + du;
      }).join(', ') + ': depth outside the soil profile.'));
    }
  };

  Renderer.prototype.tipChart = function (section) {
    var doc = this.doc;
    var points = doc.tip_curve || [];
    if (!points.length) return;
    var fu = unit(doc, 'tip_load'), mv = movementUnit(doc, 'tip_movement'), mu = mv.u;
    section.appendChild(el('h3', null, 'Tip load against tip movement (q-w curve)'));
    var canvas = this.chartBox(section, 'Tip resistance curve (q-w): tip load against tip movement', 'medium');
    this.lineChart(canvas, {
      id: 'tip-curve', kind: 'tip-curve',
      x: { title: axisTitle('Tip movement', mu) },
      y: { title: axisTitle('Tip load', fu), min: 0 },
      tooltip: function (p) { return withUnit(p.y, fu) + ' at ' + withUnit(p.x, mu); }
    }, [{
      label: 'q-w curve', colour: '#6a4c93',
      points: points.map(function (p) { return { x: p.tip_movement * mv.f, y: p.tip_load }; })
    }]);
  };

  // ---- sections --------------------------------------------------------------

  function addRow(dl, term, value) {
    if (value === undefined || value === null || value === '') return;
    dl.appendChild(el('dt', null, term));
    dl.appendChild(el('dd', null, value));
  }

  function pileSize(doc) {
    var p = doc.pile;
    if (!p) return '';
    var du = p.diameter_unit || '';
    if (p.circular === false)
      return 'perimeter ' + withUnit(p.perimeter, du) + ', tip area ' + withUnit(p.tip_area, (p.area_unit || '').replace('2', '\u00b2'));
    var text = 'outside diameter ' + withUnit(p.outside_diameter, du);
    if (p.inside_diameter > 0) text += ', inside diameter ' + withUnit(p.inside_diameter, du);
    return text;
  }

  function pileLength(doc) {
    var p = doc.pile;
    if (!p) return '';
    var lu = unit(doc, 'penetration');
    var text = 'total ' + withUnit(p.total_length, lu);
    if (p.stickup) text += ', stickup ' + withUnit(p.stickup, lu);
    text += ', embedded ' + withUnit(p.embedded_length, lu);
    return text;
  }

  // The date and time of the analysis, from the date line of the report head.
  function reportDate(text) {
    var m = /Date:\s+(.*?)\s+Time:\s+(\S+)/.exec(text || '');
    return m ? m[1] + ', ' + m[2] : '';
  }

  function loadTransferName(doc) {
    var slot = doc.load_transfer_method;
    if (!slot) return '';
    var m = (doc.methods || []).filter(function (x) { return x.slot === slot; })[0];
    return m ? methodName(m) : (METHOD_NAMES[slot - 1] || String(slot));
  }

  Renderer.prototype.head = function (reportText) {
    var doc = this.doc;
    var header = el('header', 'torva-head');
    header.appendChild(el('h1', null, trim(doc.title) || 'Pile analysis'));
    var status = el('p', doc.result_code === 0 ? 'torva-status torva-ok' : 'torva-status torva-stopped',
                    doc.result_code === 0 ? 'Analysis completed' : 'Analysis NOT COMPLETED: the run stopped');
    status.id = 'torva-status';
    header.appendChild(status);
    var dl = el('dl', 'torva-facts');
    addRow(dl, 'Designer', trim(doc.designer));
    addRow(dl, 'Job number', trim(doc.job_number));
    addRow(dl, 'Date', doc.date || reportDate(reportText));
    addRow(dl, 'Unit system', doc.unit_system);
    if (doc.pile && doc.pile.type) {
      addRow(dl, 'Pile type', doc.pile.type_name);
      addRow(dl, 'Pile size', pileSize(doc));
      addRow(dl, 'Pile length', pileLength(doc));
      addRow(dl, 'Batter', withUnit(doc.pile.batter, 'degrees'));
      addRow(dl, 'End condition', doc.pile.end_condition);
    }
    addRow(dl, 'Load type', doc.load_type || (doc.tension ? 'tension' : 'compression'));
    addRow(dl, 'Load-transfer method', loadTransferName(doc));
    if (isFactored(doc))
      addRow(dl, 'Capacities', 'factored resistances: the LRFD factors of the soil profile (side, end bearing) are applied');
    addRow(dl, 'Engine version', doc.engine_version);
    header.appendChild(dl);
    this.container.appendChild(header);
  };

  Renderer.prototype.section = function (id, title) {
    var s = el('section', 'torva-section');
    s.id = 'torva-' + id;
    s.appendChild(el('h2', null, title));
    this.container.appendChild(s);
    return s;
  };

  Renderer.prototype.messages = function () {
    var doc = this.doc;
    var notes = doc.notes || [];
    var s = this.section('messages', 'Warnings and messages');
    if (doc.result_code !== 0) {
      var stop = el('p', 'torva-stop-message');
      stop.id = 'torva-stop-message';
      stop.appendChild(el('strong', null, 'Stopped: '));
      stop.appendChild(document.createTextNode(doc.stop_message || 'the run stopped without a message.'));
      s.appendChild(stop);
    }
    if (notes.length) {
      var ul = el('ul', 'torva-notes');
      notes.forEach(function (n) { ul.appendChild(el('li', null, n)); });
      s.appendChild(ul);
    }
    if (doc.result_code === 0 && !notes.length) s.appendChild(el('p', 'torva-note', 'None.'));
  };

  // A table of text cells; the first row is the heading. Numbers are shown as
  // given (cells hold text), each cell keeps the JSON value in data-value.
  function table(className, head, rows) {
    var t = el('table', className);
    var tr = el('tr');
    head.forEach(function (h) { tr.appendChild(el('th', null, h)); });
    var thead = el('thead');
    thead.appendChild(tr);
    t.appendChild(thead);
    var tbody = el('tbody');
    rows.forEach(function (r) {
      var row = el('tr');
      r.forEach(function (c) {
        var td = el('td', typeof c === 'number' || c === null ? 'torva-num' : null,
                    typeof c === 'number' ? fmt(c) : c === null ? '\u2014' : c);
        if (typeof c === 'number') td.setAttribute('data-value', String(c));
        row.appendChild(td);
      });
      tbody.appendChild(row);
    });
    t.appendChild(tbody);
    return t;
  }

  // The design summary: per method at the tip and the penetrations asked
  // for, the spread, and the check of a design load: one basis (the pile
  // driven to each penetration), a pass or fail, the governing method.
  Renderer.prototype.designSummary = function () {
    var doc = this.doc;
    var ds = doc.design_summary;
    if (ds && ds.refusal && doc.result_code === 0) {
      var refused = this.section('summary', 'Design summary');
      var why = el('p', 'torva-note torva-warning', 'The design check was not made: ' + ds.refusal + '.');
      why.id = 'torva-summary-refusal';
      refused.appendChild(why);
      return;
    }
    if (!ds || !(ds.methods || []).length || doc.result_code !== 0) return;
    var s = this.section('summary', 'Design summary');
    var fu = unit(doc, 'ultimate'), lu = unit(doc, 'penetration');
    var cap = capacityWord(doc);
    var basis = ds.basis;
    var opts = ds.options || {};
    var driven = ds.methods.some(function (m) { return m.basis === 'driven pile'; });
    var factored = ds.methods.some(function (m) { return m.factored; });
    var tension = ds.methods.some(function (m) { return m.tension; });
    s.appendChild(el('p', 'torva-note', driven
      ? 'Every capacity here is that of the pile driven to the penetration; the final pile\u2019s distribution (the table\u2019s row) stands beside it for comparison.'
      : 'No driven series was computed: the capacities are the final pile\u2019s distribution (the table\u2019s rows).'));
    if (ds.load_transfer_method)
      s.appendChild(el('p', 'torva-note', 'Load-settlement analysis by ' + ds.load_transfer_method + '.'));
    if (basis) {
      s.appendChild(el('p', 'torva-note', 'Design load ' + withUnit(opts.design_load, fu) + ', ' +
        (basis === 'design' ? 'resistance factor ' + fmt(opts.resistance_factor) + ': design resistance = factor \u00d7 capacity'
         : basis === 'factored' ? 'checked against the factored resistance (LRFD factors applied)'
         : 'safety factor ' + fmt(opts.safety_factor || 1) + ': allowable resistance = capacity / factor') +
        '; required ' + cap.toLowerCase() + ' ' + withUnit(ds.required, fu) + '. Pass: utilisation \u2264 1.'));
    }
    var npoints = ds.methods[0].points.length;
    for (var k = 0; k < npoints; k++) {
      var z = ds.methods[0].points[k].penetration;
      s.appendChild(el('h3', null, (k === 0 ? 'At the tip, penetration ' : 'At penetration ') + withUnit(z, lu)));
      var head = ['Method', axisTitle('Skin friction', fu), axisTitle(tension ? 'Self weight' : 'End bearing', fu),
                  axisTitle(cap, fu)];
      if (factored) head.push(axisTitle('Unfactored capacity', fu));
      head.push('Plug state');
      if (driven) head.push(axisTitle('Final pile\u2019s distribution', fu));
      if (basis) head.push(axisTitle(basis === 'design' ? 'Design resistance' : basis === 'factored' ? 'Factored resistance' : 'Allowable resistance', fu),
                           'Utilisation', 'Verdict');
      var rows = ds.methods.map(function (m) {
        var p = m.points[k];
        var row = [m.display_name + (p.inside && m.basis === 'driven pile' && !p.driven ? ' (final pile\u2019s distribution: no driven value)' : ''),
                   p.skin_friction, p.end_bearing, p.ultimate];
        if (factored) row.push(p.ultimate_unfactored);
        row.push(p.inside ? (p.plug_state || '\u2014') : 'outside the table');
        if (driven) row.push(p.final_ultimate);
        if (basis) row.push(p.resistance, p.utilisation, p.verdict || '\u2014');
        return row;
      });
      var t = table('torva-table torva-summary-table', head, rows);
      t.id = 'torva-summary-' + k;
      s.appendChild(t);
      var sp = (ds.spread || [])[k];
      if (sp && sp.count > 1)
        s.appendChild(el('p', 'torva-note', 'Spread between the methods: ' + withUnit(sp.min, fu) + ' (' + sp.min_method +
          ') to ' + withUnit(sp.max, fu) + ' (' + sp.max_method + '), mean ' + withUnit(sp.mean, fu) + '.'));
      if (sp && sp.count > 0 && basis) {
        var g = el('p', 'torva-note torva-governing', 'Governing (lowest): ' + sp.governing + ', ' + sp.verdict + '.');
        g.id = 'torva-summary-governing-' + k;
        s.appendChild(g);
      }
    }
    if (basis) {
      s.appendChild(el('h3', null, 'Penetration from which every deeper printed row reaches the required capacity'));
      var t2 = table('torva-table', ['Method', axisTitle('Penetration', lu), 'Where not reached'], ds.methods.map(function (m) {
        return [m.display_name, m.required_penetration,
                m.required_penetration === null ? 'not reached within ' + withUnit(m.points[0].penetration, lu) +
                  '; largest ' + withUnit(m.largest, fu) + ' at ' + withUnit(m.largest_at, lu) : ''];
      }));
      t2.id = 'torva-summary-reach';
      s.appendChild(t2);
      ds.methods.forEach(function (m) {
        if (m.warning) s.appendChild(el('p', 'torva-note torva-warning', 'Warning: ' + m.warning + '.'));
      });
    }
  };

  Renderer.prototype.reportText = function (text) {
    var s = this.section('report', 'Text report');
    var details = el('details', 'torva-report');
    details.appendChild(el('summary', null, 'Full text report (' + text.split('\n').length + ' lines)'));
    var pre = el('pre', 'torva-report-text');
    pre.id = 'torva-report-text';
    pre.textContent = text;
    details.appendChild(pre);
    s.appendChild(details);
  };

  Renderer.prototype.run = function (reportText) {
    var doc = this.doc;
    this.head(reportText);
    if (doc.result_code !== 0) {
      var banner = el('p', 'torva-stop-banner', 'This analysis did not complete. ' + (doc.stop_message || ''));
      this.container.appendChild(banner);
    }
    var hasResults = (doc.methods || []).length || (doc.soil_layers || []).length;
    this.designSummary();
    this.inputTables();
    if (hasResults) this.capacityCharts(this.section('capacity', 'Capacity against penetration'));
    if (doc.srd) this.srdChart(this.section('srd', 'Soil resistance to driving'));
    if ((doc.load_settlement || []).length) {
      this.settlementChart(this.section('settlement', 'Load-settlement curve'));
      if (doc.load_test) this.loadTestTables(this.section('load-test', 'Load test: interpreted failure loads and measured / predicted'));
      this.distributionChart(this.section('distribution', 'Load distribution along the pile'));
    }
    if ((doc.tz_curves || []).length || (doc.tip_curve || []).length) {
      var curves = this.section('curves', 'Load-transfer curves');
      this.curveSet(curves, doc.tz_curves || [], 'tz-curve', 't-z curves of the load-settlement analysis');
      this.tipChart(curves);
    }
    if ((doc.tz_listing || []).length) {
      this.curveSet(this.section('tz-listing', 't-z curves at the requested depths'), doc.tz_listing,
                    'tz-listing', 't-z curves at the requested depths');
    }
    this.messages();
    this.reportText(reportText || '');
  };

  // Keeps the charts at the size of their boxes when the page is printed.
  function watchPrint(charts) {
    function resize() { charts.forEach(function (c) { c.resize(); }); }
    global.addEventListener('beforeprint', resize);
    global.addEventListener('afterprint', resize);
    if (global.matchMedia) {
      var mq = global.matchMedia('print');
      if (mq.addEventListener) mq.addEventListener('change', resize);
      else if (mq.addListener) mq.addListener(resize);
    }
  }

  // A CSS string literal of any text.
  function cssString(text) {
    return '"' + String(text).replace(/[\\"]/g, '\\$&').replace(/[\n\r\f]/g, ' ') + '"';
  }

  // The printed pages: a running header with the title, job number and date
  // of the analysis, and the page number with the page count at the foot.
  function printHeader(doc, reportText) {
    var parts = [trim(doc.title) || 'Pile analysis'];
    if (trim(doc.job_number)) parts.push('Job ' + trim(doc.job_number));
    var date = doc.date || reportDate(reportText);
    if (date) parts.push(date);
    var style = document.createElement('style');
    style.id = 'torva-print-header';
    style.textContent = '@media print { @page { ' +
      '@top-left { content: ' + cssString(parts.join('  \u00b7  ')) + '; font: 8pt sans-serif; color: #444; } ' +
      '@bottom-right { content: "Page " counter(page) " of " counter(pages); font: 8pt sans-serif; color: #444; } } }';
    document.head.appendChild(style);
  }

  // Folded tables of numbers print open.
  function openForPrint() {
    function open() {
      Array.prototype.forEach.call(document.querySelectorAll('details.torva-numbers'), function (d) { d.open = true; });
    }
    global.addEventListener('beforeprint', open);
    if (global.matchMedia) {
      var mq = global.matchMedia('print');
      if (mq.addEventListener) mq.addEventListener('change', function (e) { if (e.matches) open(); });
    }
  }

  function render(container, doc, reportText) {
    var r = new Renderer(container, doc || {});
    if (doc && doc.title) document.title = trim(doc.title) + ' \u2013 pile analysis';
    r.run(reportText);
    printHeader(doc || {}, reportText);
    openForPrint();
    watchPrint(r.charts);
    var out = document.getElementById('torva-render-summary');
    if (out) out.textContent = JSON.stringify(r.summary);
    return r.summary;
  }

  global.TorvaReport = { render: render };
})(typeof window !== 'undefined' ? window : this);

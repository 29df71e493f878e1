// The formula editor pages' side of the client bridge. Calls go out as
// "qim-frame:" addresses; answers come back as fn("", "", "", text), where
// "<br>", "<dyh>" and "<syh>" stand for line breaks, "'" and '"'.
var gs = { info: null, paraRows: 16 };

function gsColor() {
  var m = /[?&]color=([^&#]*)/.exec(location.search);
  var c = m ? decodeURIComponent(m[1]) : "white";
  document.body.className = c === "black" ? "black" : "white";
}

function gsUnmark(s) {
  return String(s).replace(/<br>/g, "\n").replace(/<dyh>/g, "'").replace(/<syh>/g, '"');
}

function gsCall(func, args, answer) {
  args.zbFunc = func;
  var url = "qim-frame:WebCall;;gs;;qimBjzb;;" + encodeURIComponent(JSON.stringify(args)) +
            ";;" + (answer || "");
  var f = document.createElement("iframe");
  f.style.display = "none";
  f.src = url;
  document.body.appendChild(f);
  setTimeout(function () { document.body.removeChild(f); }, 0);
}

function gsParse(text) {
  try { return JSON.parse(text); } catch (e) { return null; }
}

function gsMsg(id, ok, text) {
  var el = document.getElementById(id);
  if (!el) return;
  el.className = "msg " + (ok ? "good" : "bad");
  el.textContent = text;
}

function gsVal(id) { var el = document.getElementById(id); return el ? el.value : ""; }
function gsSet(id, v) { var el = document.getElementById(id); if (el) el.value = v; }
function gsNum(v) { var n = parseInt(v, 10); return isNaN(n) ? 0 : n; }

// The formula as the page holds it now, in the form the client stores.
function gsCollect() {
  var info = gs.info || {};
  var paras = [];
  var body = document.getElementById("paras");
  // Only the editing page's rows are inputs; the overview shows the
  // formula's own parameters as text.
  if (body && document.getElementById("deftxt")) {
    var rows = body.getElementsByTagName("tr");
    for (var i = 0; i < rows.length; i++) {
      var cells = rows[i].getElementsByTagName("input");
      if (cells.length < 5 || cells[0].value === "") continue;
      paras.push({ acParaName: cells[0].value, nMin: gsNum(cells[1].value),
                   nMax: gsNum(cells[2].value), nDefault: gsNum(cells[3].value),
                   nStep: gsNum(cells[4].value) });
    }
  } else if (info.aPara) {
    paras = info.aPara;
  }
  var text = document.getElementById("deftxt") ? gsVal("deftxt") : (info.lpszDefTxt || "");
  var draw = document.getElementById("drawmode") ? gsNum(gsVal("drawmode")) : (info.nDrawMode || 0);
  return { acCode: gsVal("accode"), acName: gsVal("acname"),
           lpszDefTxt: text.replace(/\r\n/g, "\n").replace(/\n/g, "<br>"),
           lpszHelp: document.getElementById("help") ? gsVal("help") : (info.lpszHelp || ""),
           nDelStatus: info.nDelStatus || 0, nDrawMode: draw, nParaNum: paras.length,
           nSet: info.nSet || 0, nType: 15, nIndexNo: info.nIndexNo === undefined ? -1 : info.nIndexNo,
           aPara: paras };
}

function gsFillParas(aPara, editable) {
  var body = document.getElementById("paras");
  if (!body) return;
  while (body.firstChild) body.removeChild(body.firstChild);
  var n = editable ? gs.paraRows : aPara.length;
  for (var i = 0; i < n; i++) {
    var p = aPara[i] || { acParaName: "", nMin: "", nMax: "", nDefault: "", nStep: "" };
    var tr = document.createElement("tr");
    var values = [p.acParaName, p.nMin, p.nMax, p.nDefault, p.nStep];
    for (var k = 0; k < values.length; k++) {
      var td = document.createElement("td");
      if (editable) {
        var input = document.createElement("input");
        input.value = values[k] === undefined ? "" : values[k];
        if (k === 0) input.className = "pname";
        td.appendChild(input);
      } else {
        td.textContent = values[k];
      }
      tr.appendChild(td);
    }
    body.appendChild(tr);
  }
}

// "getZbInfo" answers here.
function onZbInfo(a, b, c, text) {
  var info = gsParse(text);
  if (!info) return;
  info.lpszDefTxt = gsUnmark(info.lpszDefTxt || "");
  info.lpszHelp = gsUnmark(info.lpszHelp || "");
  gs.info = info;
  gsSet("accode", info.acCode || "");
  gsSet("acname", info.acName || "");
  gsSet("deftxt", info.lpszDefTxt);
  gsSet("help", info.lpszHelp);
  if (document.getElementById("drawmode")) gsSet("drawmode", info.nDrawMode === 1 ? "1" : "2");
  var editable = !!document.getElementById("deftxt");
  gsFillParas(info.aPara || [], editable);
  var text2 = document.getElementById("deftxtview");
  if (text2) text2.textContent = info.lpszDefTxt;
}

function gsResult(id) {
  return function (a, b, c, text) {
    var r = gsParse(text);
    if (!r) return;
    var msg = gsUnmark(r.msg || "");
    gsMsg(id, r.result === 1, r.result === 1 && msg === "" ? "名称可用" : msg);
  };
}
var onCheckName = gsResult("namemsg");
var onCompile = gsResult("msg");
function onExplain(a, b, c, text) {
  var r = gsParse(text);
  if (r) gsMsg("msg", true, gsUnmark(r.msg || ""));
}

function gsCheckName() { gsCall("checkAcCode", { acCode: gsVal("accode") }, "onCheckName"); }

function gsLoad() {
  gsColor();
  gsCall("getZbInfo", {}, "onZbInfo");
}
